# otlak's burst scenario built in Godot 3 (Bullet physics), headless:
#
#   godot3-server --path bench/godot -s burst.gd --fixed-fps 60 frames=6000 seed=1 areas=FILE \
#     [form=server|space|tree] [pieces_per_burst=8] [bursts_per_second=10]
#
# FILE holds the 60 trigger areas' x, z, one pair per line, as otlak places them. Prints the same
# RESULT line as `otlak bench burst`; wall_s times the frame loop only, not the building.
#
# The form is how the pool is written (bench/README.md, "Comparing with another engine"):
#   server  the fast way: pieces and areas are PhysicsServer bodies and areas held by handle, no
#           nodes; a pooled piece leaves the physics space (body_set_space(rid, RID())) and comes
#           back on spawn; one loop over the pieces out does the homing (the default)
#   space   RigidBody nodes that stay in the tree and leave the space the same way; the same loop
#   tree    the way a Godot game is usually written: a spawn adds a RigidBody node to the tree, a
#           return removes it; each piece's own _process homes it
extends SceneTree

const PIECES := 400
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


# The tree form's piece: a RigidBody node added to the tree on spawn, removed on return; homes on
# the farmer in its own _process after its delay.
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

	func enable(d: Array):
		shape.extents = Vector3.ONE * d[0]
		delay = d[2]
		timer = 0.0
		transform = Transform(Basis(), SPAWN_POINT)
		linear_velocity = Vector3.ZERO
		angular_velocity = Vector3.ZERO
		bench.add_child(self)
		apply_central_impulse(d[1])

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
	var form := "server"
	var per_burst := 8
	var interval := 0.1  # seconds of game time, as a 32-bit float like otlak's
	var rng := RandomNumberGenerator.new()
	var farmer: KinematicBody
	var space: RID
	var pool := []  # tree form: free Piece nodes; else free slots
	var frame := 0
	var time := 0.0  # game time, summed in frames of 1/60 s as otlak's clock sums them
	var frame_dt := 0.0
	var next_burst := 0.0
	var started_usec := 0
	var spawns := 0
	var returns := 0
	var spawn_fail := 0
	var max_active := 0
	var entered := 0
	var exited := 0
	var areas := 0
	# server and space forms: every piece's body and shape by slot, and the pieces out
	var bodies := []
	var shapes := []  # server: shape RIDs; space: BoxShape resources
	var nodes := []  # space: the RigidBody nodes
	var server_objects := []  # server: every RID made, freed at the end
	var out := []  # slots of the pieces out
	var out_timer := []
	var out_delay := []

	func build(area_xz: Array):
		frame_dt = f32(1.0 / 60.0)
		space = get_world().space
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
			if form == "server":
				server_area(Vector3(xz[0], 0, xz[1]))
			else:
				node_area(Vector3(xz[0], 0, xz[1]))
			areas += 1

		for i in PIECES:
			match form:
				"tree":
					pool.append(Piece.new(self))
				"space":
					var body := RigidBody.new()
					body.mass = 1.0
					var shape := BoxShape.new()
					var cs := CollisionShape.new()
					cs.shape = shape
					body.add_child(cs)
					add_child(body)
					PhysicsServer.body_set_space(body.get_rid(), RID())
					nodes.append(body)
					bodies.append(body.get_rid())
					shapes.append(shape)
					pool.append(i)
				"server":
					var shape := PhysicsServer.shape_create(PhysicsServer.SHAPE_BOX)
					var body := PhysicsServer.body_create(PhysicsServer.BODY_MODE_RIGID)
					PhysicsServer.body_add_shape(body, shape)
					PhysicsServer.body_set_param(body, PhysicsServer.BODY_PARAM_MASS, 1.0)
					PhysicsServer.body_set_collision_layer(body, 1)
					PhysicsServer.body_set_collision_mask(body, 1)
					server_objects.append(body)
					server_objects.append(shape)
					bodies.append(body)
					shapes.append(shape)
					pool.append(i)

	# A spawn's random draws, in otlak's order: scale, impulse, delay.
	static func draw(rng: RandomNumberGenerator) -> Array:
		var half := PIECE_EDGE * 0.5 * rng.randf_range(MIN_SCALE, MAX_SCALE)
		var impulse := Vector3(rng.randf_range(IMPULSE_MIN.x, IMPULSE_MAX.x),
				rng.randf_range(IMPULSE_MIN.y, IMPULSE_MAX.y),
				rng.randf_range(IMPULSE_MIN.z, IMPULSE_MAX.z))
		return [half, impulse * IMPULSE_SCALE, rng.randf_range(MIN_DELAY, MAX_DELAY)]

	static func f32(x: float) -> float:
		return PoolRealArray([x])[0]  # GDScript's floats are 64-bit; a pool array's are 32

	func box_shape(extents: Vector3, center: Vector3) -> CollisionShape:
		var cs := CollisionShape.new()
		var box := BoxShape.new()
		box.extents = extents
		cs.shape = box
		cs.translation = center
		return cs

	func node_area(at: Vector3):
		var area := Area.new()
		area.collision_layer = LAYER_AREAS
		area.collision_mask = 1  # the pieces and the farmer
		area.monitorable = false  # no other area listens for it
		area.add_child(box_shape(Vector3(1.5, 1.5, 1.5), Vector3(0, 1.5, 0)))
		area.translation = at
		area.connect("body_entered", self, "_on_entered")
		area.connect("body_exited", self, "_on_exited")
		add_child(area)

	func server_area(at: Vector3):
		var shape := PhysicsServer.shape_create(PhysicsServer.SHAPE_BOX)
		PhysicsServer.shape_set_data(shape, Vector3(1.5, 1.5, 1.5))
		var area := PhysicsServer.area_create()
		PhysicsServer.area_add_shape(area, shape, Transform(Basis(), Vector3(0, 1.5, 0)))
		PhysicsServer.area_set_collision_layer(area, LAYER_AREAS)
		PhysicsServer.area_set_collision_mask(area, 1)
		PhysicsServer.area_set_monitorable(area, false)
		PhysicsServer.area_set_transform(area, Transform(Basis(), at))
		PhysicsServer.area_set_monitor_callback(area, self, "_on_area_monitor")
		PhysicsServer.area_set_space(area, space)
		server_objects.append(area)
		server_objects.append(shape)

	func farmer_position() -> Vector3:
		return farmer.global_transform.origin

	func return_piece(piece):
		remove_child(piece)
		pool.append(piece)
		returns += 1

	func burst():
		for i in per_burst:
			if pool.empty():
				spawn_fail += 1
				continue
			var d := draw(rng)
			if form == "tree":
				pool.pop_back().enable(d)
			else:
				spawn_slot(pool.pop_back(), d)
			spawns += 1
		max_active = max(max_active, spawns - returns)

	func spawn_slot(slot: int, d: Array):
		var body: RID = bodies[slot]
		if form == "server":
			PhysicsServer.shape_set_data(shapes[slot], Vector3.ONE * d[0])
		else:
			shapes[slot].extents = Vector3.ONE * d[0]
		PhysicsServer.body_set_state(body, PhysicsServer.BODY_STATE_TRANSFORM,
				Transform(Basis(), SPAWN_POINT))
		PhysicsServer.body_set_state(body, PhysicsServer.BODY_STATE_LINEAR_VELOCITY, Vector3.ZERO)
		PhysicsServer.body_set_state(body, PhysicsServer.BODY_STATE_ANGULAR_VELOCITY, Vector3.ZERO)
		PhysicsServer.body_set_space(body, space)
		PhysicsServer.body_apply_central_impulse(body, d[1])
		out.append(slot)
		out_timer.append(0.0)
		out_delay.append(d[2])

	# The homing of every piece out, as each BenchPiece does in otlak.
	func home(dt: float):
		var farmer_at := farmer_position()
		var aim := farmer_at + Vector3(0, HOMING_HEIGHT, 0)
		var rate: float = clamp(dt * HOMING_RATE, 0.0, 1.0)
		var i := 0
		while i < out.size():
			var t: float = out_timer[i] + dt
			out_timer[i] = t
			if t <= out_delay[i]:
				i += 1
				continue
			var body: RID = bodies[out[i]]
			var state := PhysicsServer.body_get_direct_state(body)
			var pose := state.transform
			var next := pose.origin + (aim - pose.origin) * rate
			state.transform = Transform(pose.basis, next)
			if next.distance_to(farmer_at) < RETURN_DISTANCE:
				PhysicsServer.body_set_space(body, RID())
				pool.append(out[i])
				returns += 1
				var last := out.size() - 1
				out[i] = out[last]
				out_timer[i] = out_timer[last]
				out_delay[i] = out_delay[last]
				out.remove(last)
				out_timer.remove(last)
				out_delay.remove(last)
			else:
				i += 1

	func _on_entered(_body):
		entered += 1

	func _on_exited(_body):
		exited += 1

	func _on_area_monitor(status, _rid, _instance, _body_shape, _area_shape):
		if status == PhysicsServer.AREA_BODY_ADDED:
			entered += 1
		else:
			exited += 1

	# Runs before the pieces' own _process each frame (it is their parent). Frame 0 only starts
	# the clock, so the frames timed are 1 to `frames`. The bursts follow game time as otlak's
	# scheduler does: the first one interval after the first frame, then every interval.
	func _process(dt):
		if frame == 0:
			started_usec = OS.get_ticks_usec()
		if frame == frames:
			report((OS.get_ticks_usec() - started_usec) / 1e6)
			get_tree().quit()
			return
		time += frame_dt
		if frame == 0:
			next_burst = time + interval
		while next_burst <= time:
			burst()
			next_burst += interval
		if form != "tree":
			home(dt)
		frame += 1

	func report(wall: float):
		print(("RESULT scenario=burst engine=godot-%s physics=%s form=%s pieces=%d areas=%d"
				+ " frames=%d sim_s=%.3f wall_s=%.6f us_per_frame=%.3f spawns=%d returns=%d"
				+ " spawn_fail=%d max_active=%d area_entered=%d area_exited=%d") % [
				Engine.get_version_info().string.replace(" ", "_"),
				ProjectSettings.get_setting("physics/3d/physics_engine"), form, PIECES, areas,
				frames, frames / 60.0, wall, wall * 1e6 / frames, spawns, returns, spawn_fail,
				max_active, entered, exited])
		for piece in pool:
			if piece is Object:
				piece.free()  # the pieces out of the tree are not freed with it
		pool.clear()
		for rid in server_objects:
			PhysicsServer.free_rid(rid)
		server_objects.clear()


func _init():
	var bench := Bench.new()
	bench.interval = Bench.f32(0.1)  # otlak's level field, a 32-bit float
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
			"form":
				if not kv[1] in ["server", "space", "tree"]:
					printerr("burst.gd: form must be server, space or tree, not ", kv[1])
					quit(2)
					return
				bench.form = kv[1]
			"pieces_per_burst":
				bench.per_burst = int(kv[1])
				if not kv[1].is_valid_integer() or bench.per_burst < 1 or bench.per_burst > PIECES:
					printerr("burst.gd: pieces_per_burst must be a whole number from 1 to ", PIECES)
					quit(2)
					return
			"bursts_per_second":
				var r := int(kv[1])
				if not kv[1].is_valid_integer() or r < 1 or r > 60:
					printerr("burst.gd: bursts_per_second must be a whole number from 1 to 60")
					quit(2)
					return
				bench.interval = Bench.f32(1.0 / r)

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
	root.add_child(bench)  # in the tree first: the world's space is the root viewport's
	bench.build(area_xz)
