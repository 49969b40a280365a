/*
 * Launches a piece with random values when it is switched on, then homes it on the farmer once its
 * delay has passed. Switching off zeroes the timer, so a pooled piece waits again on its next
 * flight. The bench is handed over only after the spawn call returns, so onEnable does not use it.
 */
#include "game/bench/BenchPiece.h"

#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/bench/BurstBench.h"

using otlak::Vec3;

void BenchPiece::setBench(BurstBench& bench) { bench_ = otlak::Ref<BurstBench>(&bench); }

void BenchPiece::onEnable() {
  otlak::Random& rnd = random();
  transform().setLocalScale(Vec3(rnd.range(minScale, maxScale)));
  const Vec3 impulse(rnd.range(impulseMin.x, impulseMax.x), rnd.range(impulseMin.y, impulseMax.y),
                     rnd.range(impulseMin.z, impulseMax.z));
  delay_ = rnd.range(minDelay, maxDelay);
  auto* body = gameObject().getComponent<otlak::Rigidbody>();
  if (!body)
    throw std::runtime_error("the bench piece " + gameObject().path() + " has no Rigidbody");
  body->addForce(impulse * impulseScale, otlak::ForceMode::Impulse);
}

void BenchPiece::onDisable() { timer_ = 0.0f; }

void BenchPiece::update() {
  timer_ += deltaTime();
  if (timer_ <= delay_) return;
  BurstBench* bench = bench_.get();
  if (!bench)
    throw std::runtime_error("the bench piece " + gameObject().path() +
                             " was not spawned by a BurstBench");
  const Vec3& farmer = bench->farmerPosition();
  const Vec3 aim = farmer + Vec3(0.0f, homingHeight, 0.0f);
  otlak::Transform& t = transform();
  const Vec3 pos = t.position();
  // At 1/60 s and a rate of 10 a frame covers a sixth of the gap; the clamp stops a long frame
  // from overshooting.
  const Vec3 next = pos + (aim - pos) * otlak::clamp01(deltaTime() * homingRate);
  t.setPosition(next);
  // Measured to the farmer, not to the aim point: a piece resting 8 above him is within 10 and
  // returns.
  if (glm::distance(next, farmer) < returnDistance) bench->returnPiece(gameObject());
}
