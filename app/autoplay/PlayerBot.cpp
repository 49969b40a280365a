#include "app/autoplay/PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/hints/FirstRunHints.h"
#include "game/state/GameData.h"

namespace otlak::autoplay {

namespace {

constexpr float kZoneTolerance = 3.0f;
constexpr double kBusyFor = 0.35;    // a counter that moved this recently means work goes on
constexpr double kStuckAfter = 1.2;  // at the goal this long with nothing happening: try again
constexpr double kUnpaidWork = 1.5;  // swinging or casting this long with nothing gained

bool zoneHint(int step) {
  return step == FirstRunHints::Feed || step == FirstRunHints::Collect ||
         step == FirstRunHints::Sell || step == FirstRunHints::Shop ||
         step == FirstRunHints::WayOut;
}

Vec3 flat(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }

}  // namespace

PlayerBot::PlayerBot(Engine& engine, BotInput& input, BotDef def) : Player(engine, input, def) {}

const char* PlayerBot::activity() const {
  switch (plan_.act) {
    case Act::Tap:
      return "tapping a button";
    case Act::Go:
      return plan_.hint >= 0 ? FirstRunHints::nameOf(static_cast<FirstRunHints::Step>(plan_.hint))
                             : "walking";
    case Act::Wait:
      break;
  }
  return "standing";
}

void PlayerBot::levelChanged() {
  level_ = engine_->currentLevel();
  view_.refresh();
  auto found = engine_->scene().findObjectsOfType<FirstRunHints>();
  hints_ = found.empty() ? nullptr : found.front();
  finger_.clearTaps();
  plan_ = Plan{};
  pendingSince_ = -1.0;
  backOff_.reset();
}

bool PlayerBot::onScreen(Vec3 world) const {
  const Camera* cam = Camera::main(engine_->scene());
  if (!cam) return false;
  const Vec3 p = cam->worldToScreenPoint(world);
  const Screen& s = input_->screen();
  return p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(s.width) &&
         p.y <= static_cast<float>(s.height);
}

std::optional<Vec3> PlayerBot::markerOnScreen() const {
  const GameObject* m = hints_ ? hints_->marker.get() : nullptr;
  if (!m || !m->activeInHierarchy()) return std::nullopt;
  const Vec3 ground = flat(m->transform().position());
  if (onScreen(m->transform().position()) || onScreen(ground)) return ground;
  // A pond under the marker comes into view by its near shore first.
  const Vec3 towards = flat(view_.farmerPosition()) - ground;
  if (glm::length(towards) > 1e-3f)
    for (const Target& t : view_.targets())
      if (t.kind == Target::Kind::Pond && glm::distance(flat(t.position), ground) < 6.0f &&
          onScreen(ground + glm::normalize(towards) * t.radius))
        return ground;
  return std::nullopt;
}

bool PlayerBot::busy() {
  const double now = engine_->time().time();
  std::array<float, 11> c{GameData::Otsayisi.value(), GameData::Sutsayisi.value(),
                          static_cast<float>(GameData::Satilansut.value())};
  for (int p = 1; p <= 4; ++p) {
    c[1 + 2 * static_cast<std::size_t>(p)] = static_cast<float>(GameData::penFeed(p));
    c[2 + 2 * static_cast<std::size_t>(p)] = static_cast<float>(GameData::penMilk(p));
  }
  if (c != lastCounters_) changedAt_ = now;
  lastCounters_ = c;
  const bool working = view_.working();
  if (working && !wasWorking_) workSince_ = now;
  wasWorking_ = working;
  // Swinging at something that never pays (out of the axe's reach) is no work a player waits for.
  busy_ = now - changedAt_ < kBusyFor ||
          (working && now - std::max(changedAt_, workSince_) < kUnpaidWork);
  return busy_;
}

PlayerBot::Plan PlayerBot::want() {
  Plan p;
  const auto tap = [&p](const char* method) {
    p.act = Act::Tap;
    p.button = method;
    return p;
  };
  if (view_.taskPageOpen())
    return tap(view_.buttonInteractable("GetReward") ? "GetReward" : "taskPageKapat");
  if (view_.upgradePageOpen())
    return tap(view_.buttonInteractable("cantaUpgrade") ? "cantaUpgrade" : "upgradeXButton");
  const bool working = busy();
  const int hint = hints_ ? hints_->shown() : -1;
  if (hint < 0) return p;
  const Vec3 f = flat(view_.farmerPosition());
  p.act = Act::Go;
  p.hint = hint;
  if (hint == FirstRunHints::Drag) {  // the hand shows a drag: drag, anywhere
    p.goal = p.target = f + Vec3(40.0f, 0.0f, 40.0f);
    return p;
  }
  // While the farmer works or a counter moves, let it finish first.
  if (working) return Plan{};
  const std::optional<Vec3> marker = markerOnScreen();
  if (!marker) {
    // Only the arrow on the ground shows the way: run along it.
    const GameObject* a = hints_->arrow.get();
    if (!a || !a->activeInHierarchy()) return Plan{};
    Vec3 d = flat(a->transform().position()) - f;
    if (glm::length(d) < 1e-3f) return Plan{};
    d = glm::normalize(d);
    p.target = f + d * 1000.0f;  // far beyond anything: he runs until the marker shows
    p.goal = p.target;
    p.tolerance = 0.0f;
    return p;
  }
  p.target = *marker;
  if (zoneHint(hint)) {
    p.goal = *marker;
    p.tolerance = kZoneTolerance;
    return p;
  }
  // Something to gather under the marker: stand so that it is just in front of the farmer.
  float reach = kSensorReach;
  float nearest = 6.0f;
  for (const Target& t : view_.targets())
    if (glm::distance(flat(t.position), *marker) < nearest && t.kind == Target::Kind::Pond)
      nearest = glm::distance(flat(t.position), *marker), reach = t.radius + kPondStandOff;
  Vec3 to = *marker - f;
  const float dist = glm::length(to);
  const Vec3 dir = dist > 1e-3f ? to / dist : view_.farmerForward();
  p.goal = *marker - dir * reach;
  p.tolerance = 1.5f;
  p.reach = reach;
  return p;
}

bool PlayerBot::same(const Plan& a, const Plan& b) const {
  if (a.act != b.act || a.hint != b.hint) return false;
  if (a.act == Act::Tap) return a.button == b.button;
  if (a.act != Act::Go || glm::distance(a.target, b.target) < 8.0f) return true;
  // The same hint's target seen more exactly (the marker coming on screen after the arrow) is
  // the same way on: following it is tracking, not a new decision.
  const Vec3 f = flat(view_.farmerPosition());
  const Vec3 da = a.target - f, db = b.target - f;
  const float la = glm::length(da), lb = glm::length(db);
  return la > 1e-3f && lb > 1e-3f && glm::dot(da, db) / (la * lb) > 0.9f;
}

void PlayerBot::log(const char* what) const {
  if (!def_.verbose) return;
  const Vec3 f = view_.farmerPosition();
  std::printf("  %8.2f s  %-16s at (%4.0f, %4.0f)", engine_->time().time(), what,
              static_cast<double>(f.x), static_cast<double>(f.z));
  if (plan_.act == Act::Go)
    std::printf(" -> (%4.0f, %4.0f)", static_cast<double>(plan_.target.x),
                static_cast<double>(plan_.target.z));
  if (plan_.act == Act::Tap) std::printf(" %s", plan_.button.c_str());
  std::printf("  bag %.1f milk %g sold %d\n", static_cast<double>(GameData::Otsayisi.value()),
              static_cast<double>(GameData::Sutsayisi.value()), GameData::Satilansut.value());
}

void PlayerBot::think() {
  if (!beginTurn()) return;
  if (finger_.tapping()) {
    finger_.runTaps();
    if (!finger_.tapping()) plan_ = Plan{};  // the next tap waits for a fresh look
    return;
  }
  const double now = engine_->time().time();
  const Plan wanted = want();

  if (same(wanted, plan_)) {
    plan_ = wanted;  // the same thing, seen afresh
    pendingSince_ = -1.0;
  } else if (pendingSince_ < 0.0) {
    pendingSince_ = now;
  } else if (now - pendingSince_ >= kReaction) {
    plan_ = wanted;
    pendingSince_ = -1.0;
    tapped_ = false;
    arrivedIdle_ = -1.0;
    backOff_.reset();
    retreated_ = false;
    finger_.newGoal();
    log(activity());
  }
  act();
}

bool PlayerBot::goTo(Vec3 goal, float tolerance) {
  // A lifted finger this near would press and lift again before the farmer moves: near enough.
  if (!input_->held() &&
      glm::distance(flat(goal), flat(view_.farmerPosition())) <= tolerance + Finger::kStopAhead)
    return !view_.running();
  return finger_.steer(goal, tolerance);
}

void PlayerBot::act() {
  const double now = engine_->time().time();
  switch (plan_.act) {
    case Act::Wait:
      finger_.stand();
      return;
    case Act::Tap:
      if (!tapped_) {
        tapped_ = true;
        finger_.tap(view_.buttonRect(plan_.button.c_str()));
        if (plan_.button == "GetReward") ++claims_;
        if (plan_.button == "cantaUpgrade") ++upgrades_;
      }
      finger_.runTaps();
      return;
    case Act::Go:
      break;
  }
  if (plan_.reach > 0.0f && !retreated_) {
    // Too close to turn towards it on the way: step back once, then come at it straight.
    Vec3 to = plan_.target - flat(view_.farmerPosition());
    const float dist = glm::length(to);
    if (dist < plan_.reach + 8.0f && dist > 1e-3f &&
        glm::dot(to / dist, view_.farmerForward()) < 0.9f) {
      backOff_ = plan_.target - to / dist * (plan_.reach + 16.0f);
      retreated_ = true;
    }
  }
  if (backOff_) {
    if (goTo(*backOff_, 2.0f)) backOff_.reset();
    return;
  }
  if (!goTo(plan_.goal, plan_.tolerance)) {
    arrivedIdle_ = -1.0;
    return;
  }
  // Standing where the hint points and nothing happens (the farmer does not take the tuft, the
  // zone does nothing): step back and come again, as a player would.
  if (busy_) {
    arrivedIdle_ = -1.0;
  } else if (arrivedIdle_ < 0.0) {
    arrivedIdle_ = now;
  } else if (now - arrivedIdle_ > kStuckAfter) {
    const Vec3 f = flat(view_.farmerPosition());
    Vec3 away = f - plan_.target;
    away = glm::length(away) > 1e-3f ? glm::normalize(away) : -view_.farmerForward();
    backOff_ = f + away * 15.0f;
    arrivedIdle_ = -1.0;
    finger_.newGoal();
    log("trying again");
  }
}

}  // namespace otlak::autoplay
