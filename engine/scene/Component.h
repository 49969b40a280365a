#pragma once
// Component: anything attached to a GameObject. Behaviour: the base of every game component, with
// scheduled calls and timed routines. The engine calls the hooks; all are optional.
//
// Hook order (see Engine::frame): awake/onEnable when the object is created active or first
// activated; start before the first update; update, then lateUpdate, in creation order; onDisable
// when the component, its object or an ancestor is switched off; onDestroy at the end of the frame
// the object was destroyed in. A hook that throws is abandoned there; the engine logs it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"

namespace otlak {

class Collider;
class Engine;
class GameObject;
class Gui;
class Input;
class Log;
class Random;
class Scene;
class Transform;
struct TypeInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // ---- lifecycle hooks ----
  virtual void awake() {}       // once, when its object is first active; references are resolved
  virtual void onEnable() {}    // each time it becomes enabled and active in the hierarchy
  virtual void start() {}       // once, at the start of the first frame it is enabled in
  virtual void update() {}      // every frame while enabled and active
  virtual void lateUpdate() {}  // every frame, after updates and scheduled calls
  virtual void onDisable() {}   // each time it stops being enabled and active
  virtual void onDestroy() {}   // once, when destroyed (only if awake ran)

  // ---- physics (inside a fixed step; deltaTime() is the fixed step there) ----
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}

  // ---- GUI pass (after render, headless too) ----
  virtual void onGui(Gui& /*gui*/) {}

  // ---- state ----
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);  // runs onEnable/onDisable when the object is active
  bool isActiveAndEnabled() const;
  const TypeInfo* type() const { return type_; }  // null for unregistered types
  std::string_view typeName() const;              // registered name, or "<unregistered>"
  std::uint64_t creationOrder() const { return order_; }

  // ---- per-frame hooks a type overrides (the frame passes visit only those components) ----
  enum Hook : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kGui = 4, kAllHooks = 7 };
  template <class T>
  static constexpr std::uint8_t hookMask();  // from the class, at compile time

  // ---- context ----
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;
  Scene& scene() const;
  Input& input() const;
  Log& log() const;
  Random& random() const;
  float deltaTime() const;  // scaled frame time, or the fixed step inside physics callbacks
  float time() const;       // scaled game time in seconds

 private:
  friend class Scene;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::uint64_t order_ = 0;
  std::uint8_t hooks_ = kAllHooks;  // unknown types are assumed to have every hook
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // onEnable ran without a matching onDisable yet
  bool dead_ = false;          // being freed at the end of the frame
};

template <class T>
constexpr std::uint8_t Component::hookMask() {
  std::uint8_t m = 0;
  if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= kUpdate;
  if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= kLateUpdate;
  if (!std::is_same_v<decltype(&T::onGui), void (Component::*)(Gui&)>) m |= kGui;
  return m;
}

class Behaviour : public Component {
 public:
  // ---- scheduled calls, by registered method name ----
  // A scheduled call survives its object being switched off and dies with the component.
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float firstDelay, float interval);
  void cancelInvoke(std::string_view method);  // every pending call of that name
  void cancelInvoke();                         // every pending call of this component
  bool isInvoking(std::string_view method) const;

  // ---- timed routines ----
  // Ends when its object is switched off or destroyed. Returns an id for stopRoutine.
  std::uint64_t startRoutine(Routine routine);
  void stopRoutine(std::uint64_t id);
  void stopAllRoutines();
};

// A reference `owner` cannot do without: its target, or a std::runtime_error naming the field, the
// component type and the owner's object path (field "kupText" is not set or its target is gone
// (SahneScripts on /Scripts)), which the error boundary logs instead of a null dereference. Its
// siblings for a component and a child of an object, requiredComponent and requiredChild, are in
// GameObject.h.
std::string missingReference(const Component& owner, std::string_view field);
template <class T>
T& required(const Component& owner, const Ref<T>& ref, std::string_view field) {
  if (T* target = ref.get()) return *target;
  throw std::runtime_error(missingReference(owner, field));
}

}  // namespace otlak
