/*
 * Builds every item's clones up front, then hands them out and takes them back by switching them
 * on and off. The preload fills two maps keyed by item name, one for members and one for parent
 * objects, which later calls look up. Every spawn, immediate or delayed, ends in takeFree. Despawn
 * identifies a member by its object name, so the names given in the preload must stay unchanged
 * while members are in use.
 */
#include "game/pool/KobbelPool.h"

#include <stdexcept>
#include <utility>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"

using otlak::GameObject;
using otlak::ObjectRef;
using otlak::Vec3;

namespace {

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

void KobbelPool::awake() { AddSpawnsToPool(); }

void KobbelPool::AddSpawnsToPool() {
  // An exception ends the whole loop, not just the current item: items completed before it stay
  // registered, and the ones after it are not built.
  try {
    spawns.clear();
    parents.clear();
    // The ancestor check comes before the parent object is created, so an item rejected by it
    // leaves nothing new in the scene.
    for (const PoolItem& item : templateSpawns) {
      // A clone of the pool's own object (or of one above it) holds this pool again, which clones
      // again.
      for (const GameObject* a = &gameObject(); a && item.Template().object;
           a = a->transform().parent() ? &a->transform().parent()->gameObject() : nullptr)
        if (a == item.Template().object.get())
          throw std::runtime_error("item " + inQuotes(item.Name()) + " clones " + a->path() +
                                   ", which holds the pool itself (" + gameObject().path() +
                                   " -> " + item.Name() + " -> " + a->path() + ")");
      std::vector<ObjectRef> members;
      GameObject& parent = scene().createObject(item.Name());
      for (int i = 0; i < item.PreloadAmount(); ++i) {
        // Checked inside the loop, so an item with a preload amount of 0 needs no template. It is
        // registered with an empty member list, and spawning it reports no free member.
        if (!item.Template())
          throw std::runtime_error("item " + inQuotes(item.Name()) + " has no template to clone");
        GameObject& clone =
            scene().instantiate(item.Template(), Vec3(0.0f), otlak::kIdentityRotation);
        // Being switched off is what marks the clone as free for takeFree.
        clone.setActive(false);
        // The index makes names distinct within an item, for example TestCube_0 and TestCube_1;
        // Despawn searches by this name and cuts the index off again to find the item.
        clone.setName(item.Name() + "_" + std::to_string(i));
        clone.transform().setParent(&parent.transform(), true);
        members.push_back(clone.ref());
      }
      // emplace keeps an existing entry and reports false, so a repeated item name cannot replace
      // the members registered first.
      if (!spawns.emplace(item.Name(), std::move(members)).second)
        throw std::runtime_error("an item named " + inQuotes(item.Name()) +
                                 " is already in the pool");
      if (!parents.emplace(parent.name(), parent.ref()).second)
        throw std::runtime_error("a parent object named " + inQuotes(parent.name()) +
                                 " is already in the pool");
    }
  } catch (const std::exception& e) {
    log().info(std::string("There was error loading items to the pool ") + e.what());
  }
}

// Scans in creation order and stops at the first member that is off. With members 0 and 1 on and 2
// off, it returns 2. A destroyed member throws only if the scan reaches it before finding a free
// one.
GameObject& KobbelPool::takeFree(std::string_view poolName) {
  auto it = spawns.find(poolName);
  if (it == spawns.end())
    throw std::runtime_error("pool " + inQuotes(gameObject().name()) + " has no item " +
                             inQuotes(poolName));
  for (const ObjectRef& ref : it->second) {
    GameObject* m = ref.get();
    if (!m || m->isDestroyed())
      throw std::runtime_error("a member of item " + inQuotes(poolName) + " of pool " +
                               inQuotes(gameObject().name()) +
                               " was destroyed; pooled objects must be returned with Despawn");
    if (m->activeSelf()) continue;
    // From here on the member counts as taken, so a nested Spawn made while it is being enabled
    // would pick another one.
    m->setActive(true);
    m->transform().setParent(nullptr, true);
    return *m;
  }
  throw std::runtime_error("item " + inQuotes(poolName) + " of pool " +
                           inQuotes(gameObject().name()) + " has no free member (all " +
                           std::to_string(it->second.size()) + " in use)");
}

GameObject& KobbelPool::Spawn(std::string_view poolName) { return takeFree(poolName); }

GameObject& KobbelPool::Spawn(std::string_view poolName, const Vec3& spawnPosition) {
  // The lookup throws before any placement, so a failed spawn moves nothing.
  GameObject& m = takeFree(poolName);
  m.transform().setPosition(spawnPosition);
  return m;
}

GameObject& KobbelPool::Spawn(std::string_view poolName, const Vec3& spawnPosition,
                              const Vec3& spawnRotation) {
  GameObject& m = takeFree(poolName);
  m.transform().setPosition(spawnPosition);
  m.transform().setEulerAngles(spawnRotation);
  return m;
}

void KobbelPool::Despawn(std::string_view pool, GameObject& go) {
  auto it = spawns.find(pool);
  if (it == spawns.end())
    throw std::runtime_error("pool " + inQuotes(gameObject().name()) + " has no item " +
                             inQuotes(pool));
  const std::string& wanted = go.name();
  GameObject* found = nullptr;
  for (const ObjectRef& ref : it->second) {
    GameObject* m = ref.get();
    if (!m || m->isDestroyed())
      throw std::runtime_error("a member of item " + inQuotes(pool) + " of pool " +
                               inQuotes(gameObject().name()) +
                               " was destroyed; pooled objects must be returned with Despawn");
    // The comparison is by name, not by identity: the steps below act on the pool's own member,
    // and the object passed in serves only to supply the name.
    if (m->name() == wanted) {
      found = m;
      break;
    }
  }
  if (!found) return;
  const std::string& memberName = found->name();
  // Cutting at the last underscore keeps underscores that belong to the item name: Big_Cube_3
  // gives Big_Cube.
  const std::string itemName = memberName.substr(0, memberName.rfind('_'));
  for (const PoolItem& item : templateSpawns) {
    if (item.Name() != itemName) continue;
    if (item.Reparent()) {
      auto p = parents.find(itemName);
      GameObject* parent = p == parents.end() ? nullptr : p->second.get();
      if (!parent)
        throw std::runtime_error("pool " + inQuotes(gameObject().name()) +
                                 " has no parent object for item " + inQuotes(itemName));
      found->transform().setParent(&parent->transform(), true);
    }
    break;
  }
  // Switched off last, so a missing parent object throws while the member still counts as in use.
  // Without re-parenting, it stays wherever it was in the hierarchy.
  found->setActive(false);
}

// ---- delayed spawns: the arguments are captured now, the lookup happens when the wait ends ----

otlak::Routine KobbelPool::StartDelayedSpawn(std::string poolname, float t) {
  // The routine owns its copy of the name, because the caller's string may be gone when the wait
  // ends. An unknown item or an exhausted pool therefore throws at that later moment, not to the
  // code that asked for the delay.
  return otlak::Routine().wait(t).then([this, poolname = std::move(poolname)] { Spawn(poolname); });
}

otlak::Routine KobbelPool::StartDelayedSpawn(std::string poolname, float t, Vec3 spawnPosition) {
  return otlak::Routine().wait(t).then(
      [this, poolname = std::move(poolname), spawnPosition] { Spawn(poolname, spawnPosition); });
}

otlak::Routine KobbelPool::StartDelayedSpawn(std::string poolname, float t, Vec3 spawnPosition,
                                             Vec3 spawnRotation) {
  return otlak::Routine().wait(t).then(
      [this, poolname = std::move(poolname), spawnPosition, spawnRotation] {
        Spawn(poolname, spawnPosition, spawnRotation);
      });
}

void KobbelPool::DelayedSpawn(std::string poolname, float t) {
  // StartDelayedSpawn only builds the routine; starting it on this component is what sets the wait
  // going.
  startRoutine(StartDelayedSpawn(std::move(poolname), t));
}

void KobbelPool::DelayedSpawn(std::string poolname, float t, Vec3 spawnPosition) {
  startRoutine(StartDelayedSpawn(std::move(poolname), t, spawnPosition));
}

void KobbelPool::DelayedSpawn(std::string poolname, float t, Vec3 spawnPosition,
                              Vec3 spawnRotation) {
  startRoutine(StartDelayedSpawn(std::move(poolname), t, spawnPosition, spawnRotation));
}
