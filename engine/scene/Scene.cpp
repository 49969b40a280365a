/*
 * Keeps objects in numbered slots and takes their components through awake, onEnable, start, the
 * frame passes, onDisable and onDestroy. Objects come in by two paths: createObject makes one live
 * at once, while a detached tree gets no hooks until integrate switches it on. Either way
 * components pass through registerComponent into the creation-ordered lists that the frame passes
 * walk. Destruction is split as well: destroy only marks and queues, and flushDestroyed later runs
 * the hooks, drops the raw pointers from those lists and then frees the slots. Hooks may change
 * the scene in the middle of a pass, so several loops work on snapshots or by index.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <limits>

#include "engine/Engine.h"
#include "engine/level/LevelLoader.h"

namespace otlak {

// Releasing a slot changes its generation, so a handle {5, 3} reads null once slot 5 has moved on
// to generation 4, even when a new object lives there. Objects still being built resolve too;
// Scene::get adds the live check.
GameObject* resolveHandle(const Scene* scene, Handle h) {
  if (!scene || !h || h.index >= scene->slots_.size()) return nullptr;
  const Scene::Slot& slot = scene->slots_[h.index];
  return slot.generation == h.generation ? slot.object.get() : nullptr;
}

Scene::Scene(Engine& engine) : engine_(&engine) {
  slots_.emplace_back();  // index 0 is never handed out
}

// The hooks run by clear() go through engine_, so the engine's guard and scheduler must still be
// usable when the scene is destroyed.
Scene::~Scene() { clear(); }

// ---- creation ----

GameObject& Scene::allocate(std::string name, GameObject* parent) {
  // Freed slots are reused first, the latest freed before the others. A slot's position therefore
  // says nothing about age, which is why the tag lookups compare order_.
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  // The handle takes the slot's current generation, already changed by release() for a reused
  // slot, so handles to the previous object do not match the new one.
  slot.object =
      std::make_unique<GameObject>(*this, Handle{index, slot.generation}, std::move(name));
  GameObject& obj = *slot.object;
  obj.order_ = nextOrder_++;
  if (parent) {
    obj.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&obj.transform_);
  } else {
    roots_.push_back(&obj.transform_);
  }
  return obj;
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  GameObject& obj = allocate(std::move(name), parent);
  obj.live_ = true;
  ++liveCount_;
  obj.activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  return obj;
}

// Leaves out the live flag and liveCount_, which integrate() sets later for the whole tree.
GameObject& Scene::createDetached(std::string name, GameObject* parent) {
  return allocate(std::move(name), parent);
}

Component& Scene::attachDetached(GameObject& obj, const TypeInfo& type) {
  return obj.attach(type.create(), &type);
}

// Works in three passes: active flags, registration, then hooks. The first awake() can therefore
// already find components of the last object in the last tree by type.
void Scene::integrate(const std::vector<GameObject*>& roots) {
  std::vector<GameObject*> objs;
  for (GameObject* root : roots) {
    collectPreorder(*root, objs);
    const Transform* p = root->transform_.parent_;
    // A built root may hang under an existing inactive parent, so its flag starts from that
    // parent's state.
    refreshActiveInHierarchy(*root, !p || p->gameObject().activeInHierarchy_);
  }
  for (GameObject* o : objs) {
    o->live_ = true;
    ++liveCount_;
    for (auto& c : o->components_) registerComponent(*c);
  }
  for (GameObject* o : objs) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      // Tested again before each component, because an earlier hook may have switched the object
      // off or destroyed it. The index loop also copes with a hook that adds components.
      if (!o->activeInHierarchy_ || o->destroyPending_) break;
      callAwakeAndEnable(*o->components_[i]);
    }
  }
}

void Scene::discardDetached(GameObject& root) {
  std::vector<GameObject*> objs;
  collectPreorder(root, objs);
  if (Transform* p = root.transform_.parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &root.transform_), sib.end());
  } else {
    detachRoot(root);
  }
  // Preorder read backwards frees children before their parents.
  for (auto it = objs.rbegin(); it != objs.rend(); ++it) release(**it);
}

// Collects just the topmost object of an unfinished tree, since discardDetached() frees everything
// below it. Collecting ends before the first discard because discarding edits the roots_ and
// children_ lists walked here.
void Scene::discardAllDetached() {
  std::vector<GameObject*> doomed;
  std::vector<GameObject*> stack;
  for (Transform* r : roots_) {
    if (!r->gameObject().live_)
      doomed.push_back(&r->gameObject());
    else
      stack.push_back(&r->gameObject());
  }
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (Transform* c : o->transform_.children_) {
      if (!c->gameObject().live_)
        doomed.push_back(&c->gameObject());
      else
        stack.push_back(&c->gameObject());
    }
  }
  for (GameObject* d : doomed) discardDetached(*d);
}

GameObject& Scene::instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
  return engine_->levels().instantiate(tmpl, position, rotation, parent);
}

// Uses the live object itself as the template source. The copy becomes a root even when the
// original has a parent.
GameObject& Scene::clone(GameObject& original, const Vec3& position, const Quat& rotation) {
  TemplateRef t;
  t.name = original.path();
  t.object = original.ref();
  return instantiate(t, position, rotation, nullptr);
}

// ---- lifecycle plumbing ----

void Scene::registerComponent(Component& c) {
  // Objects and components draw from one counter, so their order_ values can be compared with each
  // other.
  c.order_ = nextOrder_++;
  ordered_.push_back(&c);
  // Bit h of hooks_ selects list h: a value of 5 has bits 0 and 2 set, so the component joins the
  // update and onGui lists.
  for (int h = 0; h < 3; ++h)
    if (c.hooks_ & (1 << h)) hooked_[h].push_back(&c);
  // Makes findObjectsOfType() rebuild its cached matches on the next call.
  ++componentsVersion_;
}

void Scene::componentAdded(GameObject& obj, Component& c) {
  registerComponent(c);
  if (obj.activeInHierarchy_ && !obj.destroyPending_) callAwakeAndEnable(c);
}

// Can be called repeatedly: awoken_ lets awake run once, and enableCalled_ lets onEnable run once
// per enabled spell. Both flags are set before their hook, so a hook that leads back here does not
// run twice.
void Scene::callAwakeAndEnable(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    // Waits for start from now on; pooled objects never switched on cost the start pass nothing.
    pendingStart_.push_back(&c);
    engine_->guard(&c, "awake", [&] { c.awake(); });
  }
  // Read after awake() on purpose: a component that disables itself or destroys its object there
  // gets no onEnable. Awake itself does not depend on enabled_.
  if (c.enabled_ && !c.enableCalled_ && c.owner_->activeInHierarchy_ &&
      !c.owner_->destroyPending_) {
    c.enableCalled_ = true;
    engine_->guard(&c, "onEnable", [&] { c.onEnable(); });
  }
}

void Scene::callDisable(Component& c) {
  // Pairs onDisable with an earlier onEnable; a component that was never enabled gets neither.
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  engine_->guard(&c, "onDisable", [&] { c.onDisable(); });
}

void Scene::enabledChanged(Component& c) {
  if (c.enabled_) {
    if (c.owner_->activeInHierarchy_) callAwakeAndEnable(c);
  } else {
    callDisable(c);
  }
}

void Scene::collectPreorder(GameObject& obj, std::vector<GameObject*>& out) const {
  out.push_back(&obj);
  for (Transform* c : obj.transform_.children_) collectPreorder(c->gameObject(), out);
}

// Changes flags only; callers run the hooks. An object with activeSelf_ off holds its whole
// subtree inactive, whatever the parent's state.
void Scene::refreshActiveInHierarchy(GameObject& obj, bool parentActive) {
  obj.activeInHierarchy_ = parentActive && obj.activeSelf_;
  for (Transform* c : obj.transform_.children_)
    refreshActiveInHierarchy(c->gameObject(), obj.activeInHierarchy_);
}

void Scene::activeChanged(GameObject& obj) {
  // Flags first, for the whole subtree, so hooks see a consistent hierarchy; then hooks in
  // preorder on a snapshot, so a hook that re-parents or activates cannot break the walk.
  std::vector<GameObject*> objs;
  collectPreorder(obj, objs);
  std::vector<char> was(objs.size());
  for (std::size_t i = 0; i < objs.size(); ++i) was[i] = objs[i]->activeInHierarchy_;
  const Transform* p = obj.transform_.parent_;
  refreshActiveInHierarchy(obj, !p || p->gameObject().activeInHierarchy_);
  for (std::size_t i = 0; i < objs.size(); ++i) {
    GameObject* o = objs[i];
    // Only objects whose effective state flipped get hooks. A child switched off by itself stays
    // inactive when its parent is turned on, so it is passed over.
    if (static_cast<bool>(was[i]) == o->activeInHierarchy_ || !o->live_ || o->destroyPending_)
      continue;
    for (std::size_t k = 0; k < o->components_.size(); ++k) {
      Component& c = *o->components_[k];
      if (o->activeInHierarchy_) {
        callAwakeAndEnable(c);
      } else {
        callDisable(c);
        // Routines stop when the object goes inactive. Disabling a single component goes through
        // enabledChanged(), which makes no such call.
        if (auto* b = dynamic_cast<Behaviour*>(&c)) engine_->scheduler().stopRoutines(*b);
      }
    }
  }
}

// ---- destruction ----

void Scene::destroy(GameObject& obj) {
  // The flag makes a repeated call on the same object, or a call on a child of a marked one, do
  // nothing. The objects stay allocated until flushDestroyed().
  if (obj.destroyPending_ || !obj.live_) return;
  std::vector<GameObject*> objs;
  collectPreorder(obj, objs);
  for (GameObject* o : objs) o->destroyPending_ = true;
  destroyQueue_.push_back(&obj);
}

void Scene::flushDestroyed() {
  // An onDisable or onDestroy hook may destroy further objects. Swapping the queue out lets those
  // gather in a fresh batch for the next round.
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> roots;
    roots.swap(destroyQueue_);
    std::vector<GameObject*> objs;
    for (GameObject* r : roots) collectPreorder(*r, objs);
    disableAndDestroy(objs);
    // The lists hold raw pointers and the test reads dead_ from the component, so they must be
    // purged before release() frees it. The version change does the same for the cached type
    // matches.
    auto dead = [](Component* c) { return c->dead_; };
    ordered_.erase(std::remove_if(ordered_.begin(), ordered_.end(), dead), ordered_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead),
                        pendingStart_.end());
    for (auto& list : hooked_)
      list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
    ++componentsVersion_;
    for (GameObject* r : roots) {
      if (Transform* p = r->transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &r->transform_), sib.end());
      } else {
        detachRoot(*r);
      }
    }
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) release(**it);
  }
}

void Scene::disableAndDestroy(const std::vector<GameObject*>& objs) {
  // Every onDisable first, then every onDestroy, so no onDestroy sees a half-enabled tree.
  for (GameObject* o : objs)
    for (auto& c : o->components_) callDisable(*c);
  for (GameObject* o : objs)
    for (auto& c : o->components_) {
      // A component on an object that was never active has not been awake, so it gets no onDestroy
      // either.
      if (c->awoken_) engine_->guard(c.get(), "onDestroy", [&] { c->onDestroy(); });
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) engine_->scheduler().forget(*b);
      c->dead_ = true;
    }
}

void Scene::clear() {
  std::vector<GameObject*> objs;
  for (Transform* r : roots_)
    if (r->gameObject().live_) collectPreorder(r->gameObject(), objs);
  // Marking everything first makes destroy() calls from the hooks return early for these objects.
  for (GameObject* o : objs) o->destroyPending_ = true;
  disableAndDestroy(objs);
  auto dead = [](Component* c) { return c->dead_; };
  ordered_.erase(std::remove_if(ordered_.begin(), ordered_.end(), dead), ordered_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead),
                      pendingStart_.end());
  for (auto& list : hooked_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
  ++componentsVersion_;
  // Queued entries point at objects that are about to be released.
  destroyQueue_.clear();
  std::vector<Transform*> keep;
  for (Transform* r : roots_)
    if (!r->gameObject().live_) keep.push_back(r);  // a tree still being built survives
  roots_ = std::move(keep);
  for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
    (*it)->transform_.children_.clear();
    release(**it);
  }
}

void Scene::release(GameObject& obj) {
  const std::uint32_t index = obj.handle_.index;
  if (obj.live_) --liveCount_;
  Slot& slot = slots_[index];
  // The generation skips 0 on wrap-around, since 0 means an empty handle: 4294967295 is followed
  // by 1.
  slot.generation =
      slot.generation == std::numeric_limits<std::uint32_t>::max() ? 1 : slot.generation + 1;
  slot.object.reset();
  freeSlots_.push_back(index);
}

void Scene::attachRoot(GameObject& obj) { roots_.push_back(&obj.transform_); }

void Scene::detachRoot(GameObject& obj) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj.transform_), roots_.end());
}

// ---- lookup ----

GameObject* Scene::get(Handle h) const {
  GameObject* o = resolveHandle(this, h);
  return o && o->live_ ? o : nullptr;
}

// "/farmer/model" splits into root "farmer" and rest "model". When several roots share the name, a
// root without the rest is passed over and the next is tried. With no rest, the root itself is the
// result. Inactive objects count too.
GameObject* Scene::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (Transform* r : roots_) {
    GameObject& o = r->gameObject();
    if (!o.live_ || o.destroyPending_ || o.name_ != first) continue;
    Transform* t = r->find(rest);
    if (t) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  GameObject* best = nullptr;
  // Slots are not in creation order, so the whole table is scanned for the lowest order_.
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    if (!o || !o->live_ || o->destroyPending_ || !o->activeInHierarchy_ || o->tag_ != tag) continue;
    if (!best || o->order_ < best->order_) best = o;
  }
  return best;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const Slot& s : slots_) {
    GameObject* o = s.object.get();
    if (o && o->live_ && !o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag)
      out.push_back(o);
  }
  std::sort(out.begin(), out.end(),
            [](GameObject* a, GameObject* b) { return a->order_ < b->order_; });
  return out;
}

std::vector<GameObject*> Scene::allObjects() const {
  std::vector<GameObject*> out;
  for (Transform* r : roots_)
    if (r->gameObject().live_) collectPreorder(r->gameObject(), out);
  return out;
}

// ---- frame passes ----

void Scene::runPendingStarts() {
  // In creation order, whatever order they woke in.
  std::stable_sort(pendingStart_.begin(), pendingStart_.end(),
                   [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  // Index loop: a start() may create objects whose components join the list.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    // A component that is disabled or inactive is skipped but stays in the list, so its start()
    // runs in a later pass once it is switched on.
    if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    engine_->guard(c, "start", [c] { c->start(); });
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](Component* c) { return c->started_; }),
                      pendingStart_.end());
}

// Started components only: one added during this pass is reached by the growing list but skipped,
// and gets its first update after a runPendingStarts() has started it.
void Scene::runUpdates() {
  const auto& list = hooked_[0];
  for (std::size_t i = 0; i < list.size(); ++i) {  // index loop: the list may grow meanwhile
    Component* c = list[i];
    if (!c->started_ || !c->isActiveAndEnabled()) continue;
    engine_->guard(c, "update", [c] { c->update(); });
  }
}

void Scene::runLateUpdates() {
  const auto& list = hooked_[1];
  for (std::size_t i = 0; i < list.size(); ++i) {  // index loop: the list may grow meanwhile
    Component* c = list[i];
    if (!c->started_ || !c->isActiveAndEnabled()) continue;
    engine_->guard(c, "lateUpdate", [c] { c->lateUpdate(); });
  }
}

void Scene::runGui(Gui& gui) {
  const auto& list = hooked_[2];
  for (std::size_t i = 0; i < list.size(); ++i) {  // index loop: the list may grow meanwhile
    Component* c = list[i];
    if (!c->started_ || !c->isActiveAndEnabled()) continue;
    engine_->guard(c, "onGui", [c, &gui] { c->onGui(gui); });
  }
}

}  // namespace otlak
