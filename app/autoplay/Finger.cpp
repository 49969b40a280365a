#include "app/autoplay/Finger.h"

#include <cmath>

#include "engine/Engine.h"

namespace otlak::autoplay {

namespace {
constexpr float kDragPixels = 60.0f;  // how far the finger moves from where it went down
}  // namespace

Finger::Finger(Engine& engine, BotInput& input, const FarmView& view, std::uint64_t seed)
    : engine_(&engine), input_(&input), view_(&view), rng_(seed) {}

void Finger::newGoal() {
  progressAt_ = engine_->time().time();
  progressDist_ = 1e9f;
}

bool Finger::steer(Vec3 goal, float tolerance) {
  const double now = engine_->time().time();
  const Vec3 f = view_->farmerPosition();
  Vec3 d = goal - f;
  d.y = 0.0f;
  const float dist = glm::length(d);
  if (dist <= tolerance + (input_->held() ? kStopAhead : 0.0f)) {
    if (input_->held()) {
      input_->release();
      return false;
    }
    return !view_->running();
  }
  // Stuck against something (a fence): sidestep for a moment.
  if (dist < progressDist_ - 4.0f) {
    progressDist_ = dist;
    progressAt_ = now;
  } else if (now - progressAt_ > 1.2 && now >= detourUntil_) {
    std::uniform_real_distribution<float> side(-1.0f, 1.0f);
    detour_ = glm::normalize(Vec3(d.z, 0.0f, -d.x) * (side(rng_) < 0.0f ? -1.0f : 1.0f) -
                             d / dist * 0.3f);
    detourUntil_ = now + 0.5;
    progressAt_ = now;
  }
  const Vec3 dir = now < detourUntil_ ? detour_ : d / dist;
  const Screen& s = input_->screen();
  const Vec2 origin(static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f);
  if (!input_->held()) {
    input_->press(origin);
    return false;
  }
  // The game maps screen x to world x and screen y to world z, each over its own screen size.
  Vec2 px(dir.x * static_cast<float>(s.width), dir.z * static_cast<float>(s.height));
  const float len = glm::length(px);
  px = len > 1e-4f ? px / len * kDragPixels : Vec2(kDragPixels, 0.0f);
  if (std::abs(px.x) < 1.0f)
    px.x = px.x < 0.0f ? -1.0f : 1.0f;  // a purely vertical drag would not turn him
  input_->dragTo(origin + px);
  return false;
}

void Finger::stand() {
  if (input_->held()) input_->release();
}

void Finger::tap(const std::optional<Rect>& button) {
  if (!button) return;
  const Screen& s = input_->screen();
  const Vec2 rest(static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f);
  if (input_->held()) taps_.push_back(Tap{Tap::Lift, {}});
  taps_.push_back(Tap{Tap::Press, button->center()});
  taps_.push_back(Tap{Tap::Release, button->center()});
  taps_.push_back(Tap{Tap::Rest, rest});  // off the button, so steering is free again
}

void Finger::runTaps() {
  if (taps_.empty()) return;
  const Tap t = taps_.front();
  taps_.pop_front();
  switch (t.kind) {
    case Tap::Lift:
    case Tap::Release:
      input_->release();
      break;
    case Tap::Press:
      input_->press(t.at);
      break;
    case Tap::Rest:
      input_->hover(t.at);
      break;
  }
}

}  // namespace otlak::autoplay
