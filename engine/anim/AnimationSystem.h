#pragma once
// Advances every animator and particle effect once per frame (frame step 6: after update and the
// scheduled calls, so parameters set there count this frame; before lateUpdate). Owns the cache of
// parsed animator controllers.

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"

namespace otlak {

class Animator;
class AnimatorController;
class Engine;
class ParticleEffect;

class AnimationSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem();
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void update(float dt);  // dt: scaled frame seconds (0 freezes everything)

  // The parsed controller assets/animators/<name>.json, cached by name. Throws LevelError for a
  // missing or malformed file, or a name that is not [A-Za-z0-9_-]+; a failure is cached too, so
  // later calls throw the same error without reading the file again.
  std::shared_ptr<const AnimatorController> controller(const std::string& name);
  // True once per failed name: the first caller reports the error, the others stay quiet.
  bool firstReportOf(const std::string& name);
  void clearCache();  // re-read assets on next use (tools)

  // ---- registration (by the components themselves, awake / onDestroy) ----
  void add(Animator& animator);
  void remove(Animator& animator);
  void add(ParticleEffect& effect);
  void remove(ParticleEffect& effect);

 private:
  Engine* engine_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
  struct Failure {
    std::exception_ptr error;
    bool reported = false;
  };
  std::map<std::string, Failure, std::less<>> failed_;
  std::vector<Ref<Animator>> animators_;      // creation order
  std::vector<Ref<ParticleEffect>> effects_;  // creation order
};

}  // namespace otlak
