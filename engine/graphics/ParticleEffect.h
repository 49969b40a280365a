#pragma once
// ParticleEffect: a short burst of particles, simulated in the engine (frame step 6, with the
// animators) and drawn by the renderer as coloured dots. Particles live in world space: moving the
// object after play() does not drag the burst along.
//
// Level fields: "count" (particles per burst, 1..1000), "lifetime" (seconds), "speed" (units/s at
// launch), "spread" (half-angle in degrees of the cone around the object's up; 180 = all around),
// "gravity" (world units/s²), "size" (world units), "color" (RGBA; alpha fades to 0 over a
// particle's life), "playOnEnable".
// Launch directions come from the effect's own generator, so a burst never shifts the game's
// random draws.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace otlak {

struct Particle {
  Vec3 position{0.0f};  // world
  Vec3 velocity{0.0f};  // world units per second
  float age = 0.0f;     // seconds since launch
  float lifetime = 1.0f;
};

class ParticleEffect : public Component {
 public:
  static constexpr int kMaxParticles = 4000;  // live particles across bursts; older ones go first

  int count = 16;
  float lifetime = 0.8f;
  float speed = 6.0f;
  float spread = 45.0f;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  float size = 0.25f;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  bool playOnEnable = false;

  // ---- control ----
  void play();  // launches one burst from the object's world position; adds to a running one
  void stop();  // removes every live particle
  bool isPlaying() const { return !particles_.empty(); }
  int playCount() const { return plays_; }  // bursts launched since creation

  // ---- for the renderer ----
  const std::vector<Particle>& particles() const { return particles_; }
  Vec4 particleColor(const Particle& p) const;  // color with alpha faded by age

  // ---- engine side ----
  void simulate(float dt);  // ages, moves and retires particles; AnimationSystem
  void awake() override;
  void onEnable() override;
  void onDestroy() override;

 private:
  float nextUnit();  // uniform in [0, 1)
  std::vector<Particle> particles_;
  std::uint64_t rng_ = 0;
  int plays_ = 0;
  bool registered_ = false;
};

}  // namespace otlak
