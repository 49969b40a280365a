#include "engine/graphics/ParticleEffect.h"

#include "engine/level/Registry.h"

namespace otlak {

OTLAK_REGISTER(registerParticleEffect) {
  registry.add<ParticleEffect>("ParticleEffect")
      .field("count", &ParticleEffect::count)
      .field("lifetime", &ParticleEffect::lifetime)
      .field("speed", &ParticleEffect::speed)
      .field("spread", &ParticleEffect::spread)
      .field("gravity", &ParticleEffect::gravity)
      .field("size", &ParticleEffect::size)
      .field("color", &ParticleEffect::color)
      .field("playOnEnable", &ParticleEffect::playOnEnable);
}

void ParticleEffect::play() { ++plays_; }
void ParticleEffect::stop() { particles_.clear(); }
Vec4 ParticleEffect::particleColor(const Particle&) const { return color; }
void ParticleEffect::simulate(float) {}
float ParticleEffect::nextUnit() { return 0.0f; }
void ParticleEffect::awake() {}
void ParticleEffect::onEnable() {}
void ParticleEffect::onDestroy() {}

}  // namespace otlak
