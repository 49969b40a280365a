# otlak's burst scenario built in Godot 3 (Bullet physics), headless:
#
#   godot3-server --path bench/godot -s burst.gd --fixed-fps 60 frames=6000 seed=1 areas=FILE
#
# FILE holds the 60 trigger areas' x, z, one pair per line, as otlak places them. Prints the same
# RESULT line as `otlak bench burst`; wall_s times the frame loop only, not the building.
extends SceneTree

const PIECES := 400
const PER_BURST := 8
const BURST_FRAMES := 6  # 0.1 s of game time at 60 frames a second
const SPAWN_POINT := Vector3(0, 5, 0)
const PIECE_EDGE := 0.3
const MIN_SCALE := 0.5
const MAX_SCALE := 1.5
const IMPULSE_MIN := Vector3(-1.4, 0.5, -1.4)
const IMPULSE_MAX := Vector3(1.4, 1.8, 1.4)
const IMPULSE_SCALE := 30.0
const MIN_DELAY := 0.6
const MAX_DELAY := 1.0
const HOMING_HEIGHT := 8.0
const HOMING_RATE := 10.0
const RETURN_DISTANCE := 10.0

# Godot pairs two objects when either one's mask has the other's layer. The areas do not hear the
# ground, as otlak's static triggers do not: neither one's mask has the other's layer.
const LAYER_GROUND := 2
const LAYER_AREAS := 4


# A pooled piece: homes on the farmer after its delay and goes back to the pool near him.
class Piece extends RigidBody:
	var bench
	var shape := BoxShape.new()
	var timer := 0.0
	var delay := 0.0

	func _init(owner_bench):
		bench = owner_bench
		mass = 1.0
		var cs := CollisionShape.new()
		cs.shape = shape
		add_child(cs)

	func enable(rng: RandomNumberGenerator):
		shape.extents = Vector3.ONE * (PIECE_EDGE * 0.5 * rng.randf_range(MIN_SCALE, MAX_SCALE))
		var impulse := Vector3(rng.randf_range(IMPULSE_MIN.x, IMPULSE_MAX.x),
				rng.randf_range(IMPULSE_MIN.y, IMPULSE_MAX.y),
				rng.randf_range(IMPULSE_MIN.z, IMPULSE_MAX.z))
		delay = rng.randf_range(MIN_DELAY, MAX_DELAY)
		timer = 0.0
		transform = Transform(Basis(), SPAWN_POINT)
		linear_velocity = Vector3.ZERO
		angular_velocity = Vector3.ZERO
		bench.add_child(self)
		apply_central_impulse(impulse * IMPULSE_SCALE)

	func _process(dt):
		timer += dt
		if timer <= delay:
			return
		var farmer: Vector3 = bench.farmer_position()
		var aim := farmer + Vector3(0, HOMING_HEIGHT, 0)
		# The body's own pose: the node's lags a physics step behind (Godot hands poses to the
		# nodes at the start of the next step), and homing from it would drop the step's motion.
		var state := PhysicsServer.body_get_direct_state(get_rid())
		var pos := state.transform.origin
		var next := pos + (aim - pos) * clamp(dt * HOMING_RATE, 0.0, 1.0)
		state.transform = Transform(state.transform.basis, next)
		if next.distance_to(farmer) < RETURN_DISTANCE:
			bench.return_piece(self)


class Bench extends Spatial:
	var frames := 6000
	var rng := RandomNumberGenerator.new()
	var farmer: KinematicBody
	var pool := []
	var frame := 0
	var started_usec := 0
	var spawns := 0
	var returns := 0
	var spawn_fail := 0
	var max_active := 0
	var entered := 0
	var exited := 0
	var areas := 0

	func build(area_xz: Array):
		var ground := StaticBody.new()
		ground.collision_layer = LAYER_GROUND
		ground.collision_mask = 1
		ground.add_child(box_shape(Vector3(100, 1, 100), Vector3.ZERO))
		ground.translation = Vector3(0, -1, 0)
		add_child(ground)

		farmer = KinematicBody.new()
		farmer.add_child(box_shape(Vector3(0.4, 0.9, 0.4), Vector3(0, 0.9, 0)))
		add_child(farmer)

		for xz in area_xz:
			var area := Area.new()
			area.collision_layer = LAYER_AREAS
			area.collision_mask = 1  # the pieces and the farmer
			area.monitorable = false  # no other area listens for it
			area.add_child(box_shape(Vector3(1.5, 1.5, 1.5), Vector3(0, 1.5, 0)))
			area.translation = Vector3(xz[0], 0, xz[1])
			area.connect("body_entered", self, "_on_entered")
			area.connect("body_exited", self, "_on_exited")
			add_child(area)
			areas += 1

		for i in PIECES:
			pool.append(Piece.new(self))

	func box_shape(extents: Vector3, center: Vector3) -> CollisionShape:
		var cs := CollisionShape.new()
		var box := BoxShape.new()
		box.extents = extents
		cs.shape = box
		cs.translation = center
		return cs

	func farmer_position() -> Vector3:
		return farmer.global_transform.origin

	func return_piece(piece):
		remove_child(piece)
		pool.append(piece)
		returns += 1

	func burst():
		for i in PER_BURST:
			if pool.empty():
				spawn_fail += 1
				continue
			pool.pop_back().enable(rng)
			spawns += 1
		max_active = max(max_active, spawns - returns)

	func _on_entered(_body):
		entered += 1

	func _on_exited(_body):
		exited += 1

	# Runs before the pieces' own _process each frame (it is their parent). Frame 0 only starts
	# the clock, so the frames timed are 1 to `frames`, bursts every 0.1 s of game time after it.
	func _process(_dt):
		if frame == 0:
			started_usec = OS.get_ticks_usec()
		if frame == frames:
			report((OS.get_ticks_usec() - started_usec) / 1e6)
			get_tree().quit()
			return
		if frame > 0 and frame % BURST_FRAMES == 0:
			burst()
		frame += 1

	func report(wall: float):
		print(("RESULT scenario=burst engine=godot-%s physics=%s pieces=%d areas=%d frames=%d"
				+ " sim_s=%.3f wall_s=%.6f us_per_frame=%.3f spawns=%d returns=%d spawn_fail=%d"
				+ " max_active=%d area_entered=%d area_exited=%d") % [
				Engine.get_version_info().string.replace(" ", "_"),
				ProjectSettings.get_setting("physics/3d/physics_engine"), PIECES, areas, frames,
				frames / 60.0, wall, wall * 1e6 / frames, spawns, returns, spawn_fail, max_active,
				entered, exited])
		for piece in pool:
			piece.free()  # the pieces out of the tree are not freed with it
		pool.clear()


func _init():
	var bench := Bench.new()
	var area_file := ""
	for arg in OS.get_cmdline_args():
		var kv: PoolStringArray = arg.split("=", false, 1)
		if kv.size() != 2:
			continue
		match kv[0]:
			"frames":
				bench.frames = int(kv[1])
			"seed":
				bench.rng.seed = int(kv[1])
			"areas":
				area_file = kv[1]

	var area_xz := []
	if area_file != "":
		var f := File.new()
		if f.open(area_file, File.READ) != OK:
			printerr("burst.gd: cannot read the areas from ", area_file)
			quit(1)
			return
		while not f.eof_reached():
			var p: PoolStringArray = f.get_line().split(" ", false)
			if p.size() == 2:
				area_xz.append([float(p[0]), float(p[1])])
		f.close()
	bench.build(area_xz)
	root.add_child(bench)
