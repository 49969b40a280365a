#pragma once
// A scene object: name, tag, active flag, transform and components. Created and owned by the
// Scene; everything else holds Ref<GameObject>. Structural changes (destroy) take effect at the
// end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace otlak {

class Engine;
class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, Handle handle, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Identity
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }  // "Untagged" by default
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  std::string path() const;  // "/root/child", the absolute path find() takes
  Handle handle() const { return handle_; }
  ObjectRef ref() { return ObjectRef(this); }

  // Activation. Switching off runs onDisable below it; switching on runs awake/onEnable.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Placement
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Components, in the order they were added.
  template <class T>
  T* getComponent() const;  // first of type T (or derived); null if none
  template <class T>
  std::vector<T*> getComponents() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;  // this object first
  template <class T>
  T* getComponentInParent() const;                           // this object first, then up the chain
  Component* getComponent(std::string_view typeName) const;  // by registered name
  // Adds a component; its awake (and onEnable) run during the call when the object is active.
  template <class T>
  T& addComponent();
  Component& addComponent(std::string_view typeName);  // throws when the type is unknown
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  bool isDestroyed() const { return destroyPending_; }  // marked, gone at the end of the frame
  bool isLive() const { return live_; }                 // false while a level is still building
  std::uint64_t creationOrder() const { return order_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class LevelBuilder;
  Component& attach(std::unique_ptr<Component> component, const struct TypeInfo* type);
  void hierarchyChanged();

  Scene* scene_;
  Handle handle_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool live_ = false;
  std::uint64_t order_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---- what a component cannot do without (the siblings of `required`, same error form) ----

// The component of type C on `obj`, or a std::runtime_error naming what `obj` is to the owner,
// its path, the type and the owner: field "canta" (/HUD/bag) has no MeshRenderer (SahneScripts on
// /Scripts). With no field, obj is the owner's own object ("its object has no Animator (...)") or
// one it met (a trigger's other side: "/tree/stage2 has no Animator (...)").
template <class C>
C& requiredComponent(const Component& owner, const GameObject& obj, std::string_view field = {});
// The same for the object a reference field points at (that field's `required` error when unset).
template <class C>
C& requiredComponent(const Component& owner, const Ref<GameObject>& ref, std::string_view field);
// Child `index` of `obj`, or the same error form: field "arkaSepet1" (/pen1/basket) has no child
// 8, only 3 (SahneScripts on /Scripts).
GameObject& requiredChild(const Component& owner, const GameObject& obj, int index,
                          std::string_view field = {});
std::string missingComponent(const Component& owner, const GameObject& obj, std::string_view field,
                             std::type_index type);

// ---- templates ----

template <class C>
C& requiredComponent(const Component& owner, const GameObject& obj, std::string_view field) {
  if (C* c = obj.getComponent<C>()) return *c;
  throw std::runtime_error(missingComponent(owner, obj, field, typeid(C)));
}

template <class C>
C& requiredComponent(const Component& owner, const Ref<GameObject>& ref, std::string_view field) {
  return requiredComponent<C>(owner, required(owner, ref, field), field);
}

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Transform* c : transform_.children())
    if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().getComponent<T>()) return c;
  return nullptr;
}

template <class T>
T& GameObject::addComponent() {
  auto component = std::make_unique<T>();
  component->hooks_ = Component::hookMask<T>();
  return static_cast<T&>(attach(std::move(component), nullptr));
}

template <class T>
Ref<T>::Ref(T* target) {
  if (!target) return;
  if constexpr (std::is_base_of_v<GameObject, T>) {
    scene_ = &target->scene();
    handle_ = target->handle();
  } else {
    GameObject& owner = target->gameObject();
    scene_ = &owner.scene();
    handle_ = owner.handle();
  }
  ptr_ = target;
}

// Here, where GameObject is complete: hot in every per-frame loop.
inline Transform& Component::transform() const { return owner_->transform(); }

}  // namespace otlak
