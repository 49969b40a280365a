/*
 * Gives components their way to the engine through the object that owns them, and builds the error
 * texts for references, components and children that can't be found. Context getters go through
 * owner_ to the engine or scene. The message helpers return text for the templates in the headers
 * to throw, while requiredChild throws by itself. Behaviour keeps no schedule of its own: its
 * calls go to the engine's scheduler with *this as the key.
 */
#include "engine/scene/Component.h"

#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"

namespace otlak {

// owner_ starts null and is not checked here, so none of these getters may be used in a
// component's constructor.
Engine& Component::engine() const { return owner_->engine(); }
Scene& Component::scene() const { return owner_->scene(); }
Input& Component::input() const { return engine().input(); }
Log& Component::log() const { return engine().log(); }
Random& Component::random() const { return engine().random(); }
float Component::deltaTime() const { return engine().time().deltaTime(); }
float Component::time() const { return static_cast<float>(engine().time().time()); }

namespace {
// How a message names the object a lookup was made on, as seen by its owner.
std::string subject(const Component& owner, const GameObject& obj, std::string_view field) {
  // A field name wins even when obj is the owner's own object, giving for example: field "canta"
  // (/HUD/bag).
  if (!field.empty()) return "field \"" + std::string(field) + "\" (" + obj.path() + ")";
  if (&obj == &owner.gameObject()) return "its object";
  return obj.path();
}
std::string ownerText(const Component& owner) {
  return " (" + std::string(owner.typeName()) + " on " + owner.gameObject().path() + ")";
}
}  // namespace

std::string missingReference(const Component& owner, std::string_view field) {
  return "field \"" + std::string(field) + "\" is not set or its target is gone" + ownerText(owner);
}

std::string missingComponent(const Component& owner, const GameObject& obj, std::string_view field,
                             std::type_index type) {
  // A type the registry doesn't know gives null, and the message then falls back to a generic
  // phrase.
  const TypeInfo* info = owner.engine().registry().find(type);
  const std::string typeText = info ? info->name : "component of the type it needs";
  return subject(owner, obj, field) + " has no " + typeText + ownerText(owner);
}

GameObject& requiredChild(const Component& owner, const GameObject& obj, int index,
                          std::string_view field) {
  // A null child is the failure case: asking for index 8 of 3 children reads "has no child 8, only
  // 3".
  if (Transform* t = obj.transform().child(index)) return t->gameObject();
  const int count = obj.transform().childCount();
  throw std::runtime_error(subject(owner, obj, field) + " has no child " + std::to_string(index) +
                           (count == 0 ? ", none at all" : ", only " + std::to_string(count)) +
                           ownerText(owner));
}

std::string_view Component::typeName() const {
  return type_ ? std::string_view(type_->name) : std::string_view("<unregistered>");
}

bool Component::isActiveAndEnabled() const {
  // owner_ is tested before the calls through it, so an unattached component reads as inactive.
  return enabled_ && owner_ && owner_->activeInHierarchy() && owner_->isLive() &&
         !owner_->isDestroyed();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored at this point; only the scene's notification is skipped for objects
  // still being built or marked for destruction.
  if (!owner_ || !owner_->isLive() || owner_->isDestroyed()) return;
  owner_->scene().enabledChanged(*this);
}

void Behaviour::invoke(std::string_view method, float delay) {
  // The scheduler takes an absolute due time: a delay of 2 at time 12.5 gives 14.5.
  engine().scheduler().invoke(*this, method, engine().time().time() + delay, 0.0f, false);
}

void Behaviour::invokeRepeating(std::string_view method, float firstDelay, float interval) {
  engine().scheduler().invoke(*this, method, engine().time().time() + firstDelay, interval, true);
}

void Behaviour::cancelInvoke(std::string_view method) {
  engine().scheduler().cancelInvoke(*this, method);
}
void Behaviour::cancelInvoke() { engine().scheduler().cancelInvoke(*this, ""); }
bool Behaviour::isInvoking(std::string_view method) const {
  return engine().scheduler().isInvoking(*this, method);
}

std::uint64_t Behaviour::startRoutine(Routine routine) {
  return engine().scheduler().startRoutine(*this, std::move(routine));
}
void Behaviour::stopRoutine(std::uint64_t id) { engine().scheduler().stopRoutine(*this, id); }
void Behaviour::stopAllRoutines() { engine().scheduler().stopRoutines(*this); }

}  // namespace otlak
