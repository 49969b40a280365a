// Overlaps and trigger events: steps 4 and 5 of PhysicsWorld.h's step list (PhysicsWorldImpl.h has
// the map of the physics files).
//
// Index:
//   [SECTION] ending pairs
//   [SECTION] delivery
//   [SECTION] step 4: overlaps off the contact manifolds
//   [SECTION] step 5: dispatch

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/GameObject.h"

namespace otlak::physics_detail {

// ---------------------------------------------------------------------------------------------
// [SECTION] ending pairs
// ---------------------------------------------------------------------------------------------

void TriggerEvents::endPairsOf(const ColliderRec& r, std::vector<Event>& exits) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    Pair& p = it->second;
    if (p.a == &r || p.b == &r) {
      Event e{EventKind::Exit, p.a->order, p.b->order, it->first, p.a->ref, p.b->ref};
      // Only the side that stays hears about it, and only if it heard the Enter.
      e.toA = p.a != &r && p.enteredA;
      e.toB = p.b != &r && p.enteredB;
      if (e.toA || e.toB) exits.push_back(e);
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] delivery
// ---------------------------------------------------------------------------------------------

void TriggerEvents::deliver(EventKind kind, const Ref<Collider>& to, const Ref<Collider>& from,
                            const PairKey* key) {
  const char* what = kind == EventKind::Enter  ? "onTriggerEnter"
                     : kind == EventKind::Stay ? "onTriggerStay"
                                               : "onTriggerExit";
  for (std::size_t i = 0;; ++i) {
    Collider* recv = to.get();
    Collider* other = from.get();
    if (!recv || !other || !recv->isActiveAndEnabled()) return;
    if (key) {
      if (!pairs.count(*key)) return;  // the overlap ended meanwhile; its Exit went out then
      if (!other->isActiveAndEnabled()) return;  // destroyed in a callback: its Exit follows
    }
    const auto& comps = recv->gameObject().components();
    if (i >= comps.size()) return;
    Component* c = comps[i].get();
    engine.guard(c, what, [&] {
      switch (kind) {
        case EventKind::Enter:
          c->onTriggerEnter(*other);
          break;
        case EventKind::Stay:
          c->onTriggerStay(*other);
          break;
        case EventKind::Exit:
          c->onTriggerExit(*other);
          break;
      }
    });
  }
}

void TriggerEvents::deliverExits(const std::vector<Event>& exits) {
  for (const Event& e : exits) {
    if (e.toA) deliver(EventKind::Exit, e.a, e.b, nullptr);
    if (e.toB) deliver(EventKind::Exit, e.b, e.a, nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] step 4: overlaps off the contact manifolds
// ---------------------------------------------------------------------------------------------

// Reads the trigger pairs off this step's contact manifolds (Bullet's broadphase and narrowphase
// ran inside the step, on the poses it started from).
void TriggerEvents::findOverlaps(btDispatcher& dispatcher) {
  ++stepCount;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    ColliderRec* x = colliderOf(m->getBody0());
    ColliderRec* y = colliderOf(m->getBody1());
    if (!x || !y || !(x->isTrigger() || y->isTrigger())) continue;
    bool touching = false;
    for (int j = 0; j < m->getNumContacts() && !touching; ++j)
      touching = m->getContactPoint(j).getDistance() <= 0.0f;
    if (!touching) continue;
    if (y->order < x->order) std::swap(x, y);
    const PairKey key{x->id, y->id};
    auto [it, inserted] = pairs.try_emplace(key);
    Pair& p = it->second;
    if (inserted) {
      p.a = x;
      p.b = y;
      events.push_back(Event{EventKind::Enter, x->order, y->order, key, x->ref, y->ref});
    }
    p.step = stepCount;
    events.push_back(Event{EventKind::Stay, x->order, y->order, key, x->ref, y->ref});
  }
  for (auto it = pairs.begin(); it != pairs.end();) {
    Pair& p = it->second;
    if (p.step != stepCount) {
      Event e{EventKind::Exit, p.a->order, p.b->order, it->first, p.a->ref, p.b->ref};
      e.toA = p.enteredA;
      e.toB = p.enteredB;
      if (e.toA || e.toB) events.push_back(e);
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] step 5: dispatch
// ---------------------------------------------------------------------------------------------

void TriggerEvents::dispatch() {
  std::vector<Event> list;
  list.swap(events);
  std::stable_sort(list.begin(), list.end(), [](const Event& l, const Event& r) {
    if (l.kind != r.kind) return l.kind < r.kind;
    if (l.orderA != r.orderA) return l.orderA < r.orderA;
    return l.orderB < r.orderB;
  });
  for (const Event& e : list) {
    if (e.kind == EventKind::Exit) {
      if (e.toA) deliver(EventKind::Exit, e.a, e.b, nullptr);
      if (e.toB) deliver(EventKind::Exit, e.b, e.a, nullptr);
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      auto it = pairs.find(e.key);
      if (it == pairs.end()) break;
      Pair& p = it->second;
      bool& entered = side == 0 ? p.enteredA : p.enteredB;
      if (e.kind == EventKind::Enter)
        entered = true;
      else if (!entered)
        continue;  // no Stay without its Enter
      if (side == 0)
        deliver(e.kind, e.a, e.b, &e.key);
      else
        deliver(e.kind, e.b, e.a, &e.key);
    }
  }
}

}  // namespace otlak::physics_detail
