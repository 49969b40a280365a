/*
 * Launches bursts in play() and advances them in simulate(), with all bursts sharing one vector
 * kept oldest first. awake() seeds the generator and registers the effect with the animation
 * system; onDestroy() withdraws it.
 */
#include "engine/graphics/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/Engine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/scene/GameObject.h"

namespace otlak {

void ParticleEffect::awake() {
  // A fixed seed per effect: bursts look alike run after run and leave the game's draws alone.
  rng_ = 0x9E3779B97F4A7C15ull ^ (creationOrder() * 0xBF58476D1CE4E5B9ull);
  if (!registered_) {
    engine().animation().add(*this);
    registered_ = true;
  }
}

void ParticleEffect::onEnable() {
  if (playOnEnable) play();
}

void ParticleEffect::onDestroy() {
  if (registered_) engine().animation().remove(*this);
  registered_ = false;
}

float ParticleEffect::nextUnit() {
  // splitmix64
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and rounding can't
  // reach 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEffect::play() {
  if (!gameObject().activeInHierarchy()) return;  // an effect that is switched off shows nothing
  // Counted before the checks below, so a burst with no particles or no usable lifetime still
  // raises playCount().
  ++plays_;
  const int n = std::clamp(count, 0, 1000);
  // NaN, infinite and non-positive lifetimes become 0 and launch nothing, which keeps the division
  // in particleColor() away from zero.
  const float life = std::isfinite(lifetime) && lifetime > 0.0f ? lifetime : 0.0f;
  if (n == 0 || life == 0.0f) return;
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  // Equal steps in the cosine cover equal areas of the sphere, while equal steps in the angle
  // would crowd the axis. A spread of 60 draws cosTheta from 0.5 to 1, and 180 draws it from -1 to
  // 1.
  const float cosSpread = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  for (int i = 0; i < n; ++i) {
    // Uniform over the spherical cap around the object's up axis.
    const float cosTheta = 1.0f - nextUnit() * (1.0f - cosSpread);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = nextUnit() * glm::two_pi<float>();
    const Vec3 dir = rot * Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Particle p;
    p.position = origin;
    // The factor runs from 0.8 to just under 1.2, so speed 6 launches at 4.8 to 7.2.
    p.velocity = dir * speed * (0.8f + 0.4f * nextUnit());
    p.lifetime = life * (0.8f + 0.4f * nextUnit());
    particles_.push_back(p);
  }
  // New particles sit at the back, so trimming the front drops the oldest: 3990 live plus 16 new
  // loses the first 6.
  if (particles_.size() > static_cast<std::size_t>(kMaxParticles))
    particles_.erase(particles_.begin(), particles_.end() - kMaxParticles);
}

void ParticleEffect::stop() { particles_.clear(); }

Vec4 ParticleEffect::particleColor(const Particle& p) const {
  Vec4 c = color;
  c.w *= clamp01(1.0f - p.age / p.lifetime);
  return c;
}

void ParticleEffect::simulate(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so this step's gravity already counts: from rest, dt 0.1
    // and -9.81 move a particle by -0.0981.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // erase_if keeps the order of the survivors, which the trimming in play() relies on.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace otlak
