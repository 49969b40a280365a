#pragma once
// Frame timing. Game time is scaled by timeScale; 0 freezes it (no physics steps, scheduled calls
// and routines wait). Headless runs feed a fixed frame time so runs repeat exactly.

namespace otlak {

class Time {
 public:
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }  // seconds
  float fixedDeltaTime() const { return fixedDeltaTime_; }  // 0.02 s, the physics step
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  double time() const { return time_; }                  // scaled seconds since start
  double unscaledTime() const { return unscaledTime_; }  // real (or fed) seconds since start
  long long frameCount() const { return frameCount_; }   // frames begun so far

  // Longest frame of game time; slow frames are cut
  static constexpr float kMaxFrame = 1.0f / 3.0f;

 private:
  friend class Engine;
  float deltaTime_ = 0.0f;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  long long frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace otlak
