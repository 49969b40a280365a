/*
 * Plays a controller's states on an object by posing the parts that its tracks name. Loading
 * fetches the shared controller, resolves track paths to parts while recording their rest poses,
 * then fills the parameters and enters the default state. That order matters, because entering a
 * state writes the recorded rest poses back. Afterwards game code sets parameters between frames,
 * and advance() moves time, tests transitions against those parameters and writes the pose.
 * Without a controller, state_ stays -1 and queries return empty, false or zero.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/GameObject.h"

namespace otlak {

// ---- lifecycle ----

void Animator::awake() {
  load();
  // The flag keeps a repeated awake from adding this animator twice, which would advance it twice
  // per frame.
  if (!registered_) {
    engine().animation().add(*this);
    registered_ = true;
  }
}

void Animator::onEnable() {
  // The reset waits until the object is switched on again. A component that was merely disabled
  // skips it and carries on from its old state and time.
  if (resetOnEnable_) {
    resetOnEnable_ = false;
    resetToDefault();
  }
}

void Animator::onDisable() {
  // Switching the object off (not just this component) starts it afresh when it comes back, so a
  // pooled object replays its animation from the default state.
  if (!gameObject().activeInHierarchy()) resetOnEnable_ = true;
}

void Animator::onDestroy() {
  if (registered_) engine().animation().remove(*this);
  registered_ = false;
}

void Animator::setController(const std::string& name) {
  controller = name;
  load();
}

void Animator::load() {
  // Everything derived from the previous controller goes first, so an empty name or a failed load
  // leaves a null controller_ and state_ at -1, which the other methods test before indexing
  // anything.
  controller_.reset();
  bindings_.clear();
  stateBindings_.clear();
  params_.clear();
  state_ = -1;
  timeInState_ = 0.0;
  if (controller.empty()) return;
  try {
    controller_ = engine().animation().controller(controller);
  } catch (const std::exception& e) {
    // One error per bad file, however many animators name it.
    if (engine().animation().firstReportOf(controller))
      log().error("Animator on " + gameObject().path() + ": controller \"" + controller +
                  "\": " + e.what());
    return;
  }
  // Binding has to come before the reset: resetToDefault() ends in restorePose(), which needs
  // bindings_ filled.
  bindParts();
  resetToDefault();
}

void Animator::bindParts() {
  // Builds one Binding per distinct path, shared by the states that animate it, and for each state
  // a list parallel to its tracks. If "Idle" has no tracks and "harvest" has one for "model/axe",
  // bindings_ holds one entry and stateBindings_ is {{}, {0}}.
  for (const AnimatorState& s : controller_->states) {
    std::vector<int> perTrack;
    for (const AnimationTrack& t : s.tracks) {
      int found = -1;
      for (std::size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].path == t.path) found = static_cast<int>(i);
      if (found < 0) {
        Binding b;
        b.path = t.path;
        Transform* part = t.path.empty() ? &transform() : transform().find(t.path);
        if (part) {
          b.part = ObjectRef(&part->gameObject());
          // The local transform the part has at this moment becomes its rest pose, so binding must
          // happen before the first pose is written to it.
          b.restPosition = part->localPosition();
          b.restRotation = part->localRotation();
          b.restScale = part->localScale();
        } else {
          log().error("Animator on " + gameObject().path() + ": controller \"" + controller +
                      "\" state \"" + s.name + "\" animates \"" + t.path +
                      "\", which is not below this object");
        }
        // An unresolved path is stored too, with an empty part. That keeps the track indices
        // aligned and logs the error once per path, even if several states use it.
        bindings_.push_back(std::move(b));
        found = static_cast<int>(bindings_.size() - 1);
      }
      perTrack.push_back(found);
    }
    stateBindings_.push_back(std::move(perTrack));
  }
}

// ---- parameters ----

void Animator::setBool(std::string_view name, bool value) {
  if (!controller_) {
    // The empty key is shared with play(), so a missing controller gives one line per animator,
    // whichever call hits it first.
    warnOnce("", "Animator.setBool(\"" + std::string(name) + "\") on " + gameObject().path() +
                     ": the animator has no controller");
    return;
  }
  const int i = controller_->parameterIndex(name);
  if (i < 0) {
    warnOnce(std::string(name), "Animator.setBool on " + gameObject().path() + ": controller \"" +
                                    controller + "\" has no parameter \"" + std::string(name) +
                                    "\"");
    return;
  }
  params_[static_cast<std::size_t>(i)] = value ? 1 : 0;
}

bool Animator::getBool(std::string_view name) const {
  if (!controller_) return false;
  const int i = controller_->parameterIndex(name);
  return i >= 0 && params_[static_cast<std::size_t>(i)] != 0;
}

void Animator::warnOnce(const std::string& key, const std::string& text) const {
  // Game code sets parameters every frame; one line per mistake is enough.
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  log().error(text);
}

// ---- state ----

std::string Animator::currentStateName() const {
  if (!controller_ || state_ < 0) return "";
  return controller_->states[static_cast<std::size_t>(state_)].name;
}

bool Animator::isInState(std::string_view name) const {
  return controller_ && state_ >= 0 &&
         controller_->states[static_cast<std::size_t>(state_)].name == name;
}

float Animator::stateLength() const {
  if (!controller_ || state_ < 0) return 0.0f;
  return controller_->states[static_cast<std::size_t>(state_)].length;
}

float Animator::normalizedTime() const {
  const float len = stateLength();
  // The result is not wrapped: 2.0 s in a state of length 0.8 gives 2.5, two full cycles and a
  // half. The length test avoids dividing by zero when there is no current state.
  return len > 0.0f ? static_cast<float>(timeInState_ / static_cast<double>(len)) : 0.0f;
}

void Animator::play(std::string_view stateName, float normalized) {
  if (!controller_) {
    warnOnce("", "Animator.play(\"" + std::string(stateName) + "\") on " + gameObject().path() +
                     ": the animator has no controller");
    return;
  }
  const int s = controller_->stateIndex(stateName);
  if (s < 0 || !std::isfinite(normalized)) {
    log().error("Animator.play on " + gameObject().path() + ": controller \"" + controller +
                "\" has no state \"" + std::string(stateName) + "\"" +
                (s < 0 ? "" : " (or the time is not a finite number)"));
    return;
  }
  // Turns cycles into seconds, so 0.5 in a 0.8 s state starts at 0.4 s; negative values start at
  // 0.
  enterState(s, static_cast<double>(std::max(0.0f, normalized)) *
                    controller_->states[static_cast<std::size_t>(s)].length);
  // Posing here makes the jump visible at once instead of at the next advance().
  applyPose();
}

void Animator::rebind() {
  if (!controller_) return;
  resetToDefault();
}

void Animator::resetToDefault() {
  if (!controller_) return;
  // params_ runs parallel to the controller's parameter list, because conditions and
  // parameterIndex() address it by position.
  params_.assign(controller_->parameters.size(), 0);
  for (std::size_t i = 0; i < controller_->parameters.size(); ++i)
    params_[i] = controller_->parameters[i].defaultValue ? 1 : 0;
  enterState(controller_->defaultState, 0.0);
}

void Animator::enterState(int state, double timeInState) {
  // Parts the new state does not key go back to their rest pose, so nothing keeps a stale swing.
  restorePose();
  state_ = state;
  timeInState_ = timeInState;
}

void Animator::restorePose() {
  for (const Binding& b : bindings_) {
    GameObject* part = b.part.get();
    // A part may be unresolved or already destroyed; it is skipped and the others still move.
    if (!part) continue;
    part->transform().setLocalPosition(b.restPosition);
    part->transform().setLocalRotation(b.restRotation);
    part->transform().setLocalScale(b.restScale);
  }
}

void Animator::applyPose() {
  if (!controller_ || state_ < 0) return;
  const AnimatorState& s = controller_->states[static_cast<std::size_t>(state_)];
  if (s.tracks.empty()) return;
  const float n = normalizedTime();
  // Brings the time into one cycle: 2.25 becomes 0.25 in a looping state, but 1 in a non-looping
  // one, which therefore stays on its last key.
  const float t = s.loop ? n - std::floor(n) : std::min(n, 1.0f);
  const auto& perTrack = stateBindings_[static_cast<std::size_t>(state_)];
  for (std::size_t i = 0; i < s.tracks.size(); ++i) {
    const AnimationTrack& track = s.tracks[i];
    const Binding& b = bindings_[static_cast<std::size_t>(perTrack[i])];
    GameObject* part = b.part.get();
    if (!part) continue;
    Transform& tr = part->transform();
    // Keyed values replace the rest value rather than add to it. Channels without keys are not
    // written, so they keep the rest pose that enterState() restored.
    if (!track.position.empty()) tr.setLocalPosition(sampleKeys(track.position, t, b.restPosition));
    if (!track.rotation.empty())
      tr.setLocalRotation(quatFromEuler(sampleKeys(track.rotation, t, Vec3(0.0f))));
    if (!track.scale.empty()) tr.setLocalScale(sampleKeys(track.scale, t, b.restScale));
  }
}

void Animator::advance(float dt) {
  if (!controller_ || state_ < 0) return;
  // Time moves before the transitions are tested, so an exit time reached during this frame fires
  // in this frame.
  timeInState_ += static_cast<double>(dt);
  const float n = normalizedTime();
  for (const AnimatorTransition& tr : controller_->transitions) {
    // A transition with a fixed source needs that state to be current. One from any state is
    // skipped when its target is already current; otherwise a condition that stays true would
    // restart the target every frame.
    if (tr.from >= 0 ? tr.from != state_ : tr.to == state_) continue;
    // Uses the unwrapped time, so an exit time of 1.0 also works in a looping state: it holds from
    // the end of the first cycle onwards.
    if (tr.exitTime && n < *tr.exitTime) continue;
    bool ok = true;
    for (const AnimatorCondition& c : tr.conditions)
      if ((params_[static_cast<std::size_t>(c.parameter)] != 0) != c.value) ok = false;
    if (!ok) continue;
    // Time past the exit point is dropped: leaving a 1 s state at 1.03 s starts the next at 0, not
    // 0.03. Parameters are left as set, so a condition stays true until game code clears it.
    enterState(tr.to, 0.0);
    break;  // one transition per frame keeps chains readable frame by frame
  }
  applyPose();
}

}  // namespace otlak
