#pragma once
// The scene: owns every GameObject, runs their lifecycle hooks and answers lookups. One per
// engine, kept across level changes (handles stay safe to read; they just go empty).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/level/Template.h"
#include "engine/scene/GameObject.h"

namespace otlak {

class Engine;

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }

  // ---- creation ----
  // A new empty, active object (a root when parent is null). Its components run awake/onEnable
  // as they are added.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Clones a template (asset or scene object) at a world position and rotation. The clone's
  // components run awake/onEnable during the call when the clone is active. Throws LevelError.
  GameObject& instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  GameObject& instantiate(const TemplateRef& tmpl) {
    return instantiate(tmpl, Vec3(0), kIdentityRotation);
  }
  GameObject& clone(GameObject& original, const Vec3& position, const Quat& rotation);

  // ---- destruction ----
  void destroy(GameObject& obj);  // marks it and its children; gone at the end of the frame
  void destroy(GameObject* obj) {
    if (obj) destroy(*obj);
  }
  void flushDestroyed();  // end-of-frame: run onDisable/onDestroy and free the marked
  void clear();           // destroys everything now (level unload)
  bool hasPendingDestroys() const { return !destroyQueue_.empty(); }  // marked, not yet flushed

  // ---- lookup (live objects only, first in creation order) ----
  GameObject* find(std::string_view absolutePath) const;  // "/farmer/model"
  GameObject* findWithTag(std::string_view tag) const;    // active objects only
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  std::vector<T*> findObjectsOfType() const;  // on active objects, in creation order
  GameObject* get(Handle h) const;            // null when destroyed
  const std::vector<Transform*>& rootTransforms() const { return roots_; }
  std::vector<GameObject*> allObjects() const;  // live objects, depth first from the roots
  std::size_t objectCount() const { return liveCount_; }

  // ---- engine side ----
  void runPendingStarts();  // frame step 1
  void runUpdates();        // frame step 4
  void runLateUpdates();    // frame step 6
  void runGui(Gui& gui);    // frame step 8

  // Building: objects made by a loader are not live (not found, no hooks) until integrate().
  GameObject& createDetached(std::string name, GameObject* parent);
  Component& attachDetached(GameObject& obj, const TypeInfo& type);
  // Makes built trees live, then runs awake/onEnable over all of them in creation order.
  void integrate(const std::vector<GameObject*>& roots);
  void discardDetached(GameObject& root);  // frees a tree that failed to build, no hooks
  void discardAllDetached();               // frees every tree still being built

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend GameObject* resolveHandle(const Scene*, Handle);

  struct Slot {
    std::unique_ptr<GameObject> object;
    std::uint32_t generation = 1;
  };

  GameObject& allocate(std::string name, GameObject* parent);
  void release(GameObject& obj);
  void attachRoot(GameObject& obj);
  void detachRoot(GameObject& obj);
  void registerComponent(Component& c);
  void componentAdded(GameObject& obj, Component& c);
  void activeChanged(GameObject& obj);
  void enabledChanged(Component& c);
  void callAwakeAndEnable(Component& c);
  void callDisable(Component& c);
  void disableAndDestroy(const std::vector<GameObject*>& objs);
  void collectPreorder(GameObject& obj, std::vector<GameObject*>& out) const;
  void refreshActiveInHierarchy(GameObject& obj, bool parentActive);

  Engine* engine_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<Transform*> roots_;
  std::vector<Component*> ordered_;       // every live component, creation order; nulls compacted
  std::vector<Component*> pendingStart_;  // awake, start not run yet
  std::vector<Component*> hooked_[3];  // components with update, lateUpdate, onGui; creation order
  std::uint64_t componentsVersion_ = 1;  // changes whenever ordered_ gains or loses components
  mutable std::unordered_map<std::type_index, std::pair<std::uint64_t, std::vector<Component*>>>
      typeCache_;
  std::vector<GameObject*> destroyQueue_;
  std::uint64_t nextOrder_ = 1;
  std::size_t liveCount_ = 0;
};

template <class T>
std::vector<T*> Scene::findObjectsOfType() const {
  // The components that are a T are found by cast once per change of the component set, not
  // on every call: interface hit tests ask for the canvases every frame.
  auto& [version, matches] = typeCache_[std::type_index(typeid(T))];
  if (version != componentsVersion_) {
    version = componentsVersion_;
    matches.clear();
    for (Component* c : ordered_)
      if (c && dynamic_cast<T*>(c)) matches.push_back(c);
  }
  std::vector<T*> out;
  for (Component* c : matches) {
    if (!c->gameObject().activeInHierarchy() || c->gameObject().isDestroyed()) continue;
    out.push_back(static_cast<T*>(c));
  }
  return out;
}

}  // namespace otlak
