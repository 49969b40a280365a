/*
 * Builds objects and attaches their components, telling the scene when something changes its
 * active state. Both addComponent forms end in attach, which fills in the component before the
 * scene hears of it. Until the object is live, changes are only recorded.
 */
#include "engine/scene/GameObject.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/scene/Scene.h"

namespace otlak {

GameObject::GameObject(Scene& scene, Handle handle, std::string name)
    : scene_(&scene), handle_(handle), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_->engine(); }

std::string GameObject::path() const {
  std::string p;
  // Walks from this object up to the root, prepending each name: "/child" becomes "/root/child".
  for (const Transform* t = &transform_; t; t = t->parent()) p = "/" + t->gameObject().name() + p;
  return p;
}

std::string describeObjectPath(const GameObject* obj) { return obj ? obj->path() : "<none>"; }

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (live_ && !destroyPending_) scene_->activeChanged(*this);
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (const auto& c : components_)
    if (c->typeName() == typeName) return c.get();
  return nullptr;
}

Component& GameObject::addComponent(std::string_view typeName) {
  const TypeInfo* type = engine().registry().find(typeName);
  if (!type) throw std::runtime_error("unknown component type \"" + std::string(typeName) + "\"");
  return attach(type->create(), type);
}

Component& GameObject::attach(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component& c = *component;
  // typeid on the reference yields the most derived type. If that is unregistered, type stays null
  // and hooks_ keeps the mask it arrived with.
  if (!type) type = engine().registry().find(std::type_index(typeid(c)));
  c.owner_ = this;
  c.type_ = type;
  if (type) c.hooks_ = type->hooks;
  components_.push_back(std::move(component));
  // Must come last, since hooks run during this call may use the owner or look the component up.
  if (live_) scene_->componentAdded(*this, c);
  return c;
}

void GameObject::hierarchyChanged() {
  if (!live_ || destroyPending_) return;
  // A new parent may switch this subtree on or off in the hierarchy.
  const bool parentActive =
      !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy();
  // The scene is told only if the effective state flips: an active object moved under an inactive
  // parent switches off, while a move between two active parents does nothing.
  if (parentActive && activeSelf_) {
    if (!activeInHierarchy_) scene_->activeChanged(*this);
  } else if (activeInHierarchy_) {
    scene_->activeChanged(*this);
  }
}

}  // namespace otlak
