#pragma once
// Animator: plays a controller asset on its object. Game code sets bool parameters in update();
// the engine advances every animator once per frame (frame step 6, AnimationSystem), takes at most
// one transition and poses the clip's child parts. Queries answer for layer 0 (the only layer).
//
// Level fields: "controller" (asset name: assets/animators/<name>.json, format in
// AnimatorController.h). Each frame: time advances, then the first transition (in file order)
// whose conditions hold is taken and the new state starts at time 0, then the clip poses the parts.
// Dump: "state", "normalizedTime", "parameters".
// Switching the component off freezes it where it is; switching its object off and on again
// returns it to the default state and parameter defaults (as rebind()).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace otlak {

class AnimatorController;
class Transform;

class Animator : public Component {
 public:
  std::string controller;  // asset name, loaded at awake; a bad asset is logged and plays nothing

  // ---- parameters ----
  void setBool(std::string_view name, bool value);  // unknown names are logged once, ignored
  bool getBool(std::string_view name) const;        // false for unknown names

  // ---- state (layer 0) ----
  std::string currentStateName() const;  // "" without a controller
  bool isInState(std::string_view name) const;
  float normalizedTime() const;  // time in state / length; whole part = completed cycles
  float stateLength() const;     // seconds per cycle of the current state; 0 without one
  void play(std::string_view state, float normalizedTime = 0.0f);  // jump to a state (tests, tools)
  void rebind();  // default state, time 0, parameter defaults, rest pose
  // Loads another controller now and starts it from its default state (for components made in
  // code, whose awake ran before the field was set). Logs and plays nothing on a bad asset.
  void setController(const std::string& name);
  bool hasController() const { return controller_ != nullptr; }
  const AnimatorController* controllerAsset() const { return controller_.get(); }

  // ---- engine side ----
  void advance(float dt);  // one frame of dt seconds: time, one transition, pose; AnimationSystem
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  struct Binding {
    std::string path;
    Ref<GameObject> part;  // the animated object; empty if the path did not resolve
    Vec3 restPosition{0.0f}, restScale{1.0f};
    Quat restRotation = kIdentityRotation;
  };
  void load();
  void bindParts();
  void resetToDefault();
  void restorePose();
  void applyPose();
  void enterState(int state, double timeInState);
  void warnOnce(const std::string& key, const std::string& text) const;

  std::shared_ptr<const AnimatorController> controller_;
  int state_ = -1;
  double timeInState_ = 0.0;  // seconds; double so long loops keep their phase
  std::vector<char> params_;
  std::vector<std::vector<int>> stateBindings_;  // per state, per track: index into bindings_
  std::vector<Binding> bindings_;
  bool resetOnEnable_ = false;
  bool registered_ = false;
  mutable std::vector<std::string> warned_;
};

}  // namespace otlak
