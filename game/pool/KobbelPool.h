#pragma once
// A named object pool: for each item, a fixed set of clones of its template, made when the pool's
// object is created and then only switched on (Spawn) and off (Despawn). A member is free exactly
// when its own active flag is off; the pool keeps no other record and never grows or destroys.
//
// Errors (unknown item, no free member, a destroyed member) are std::runtime_error thrown to the
// caller before anything changes; the engine's callback boundary logs them.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/pool/PoolItem.h"

class KobbelPool : public otlak::Behaviour {
 public:
  // ---- fields ----
  std::vector<PoolItem> templateSpawns;  // editor: the items, in preload order
  std::map<std::string, std::vector<otlak::ObjectRef>, std::less<>>
      spawns;                                                    // item -> members, creation order
  std::map<std::string, otlak::ObjectRef, std::less<>> parents;  // item -> its parent object

  // ---- hooks ----
  void awake() override;  // the preload

  // ---- operations (main thread, from other components' callbacks) ----
  // Switches on the lowest-index free member of the item (its enable callbacks run before any
  // placement), detaches it keeping its world placement, and returns it. Throws when the item is
  // unknown or has no free member.
  otlak::GameObject& Spawn(std::string_view poolName);
  otlak::GameObject& Spawn(std::string_view poolName,
                           const otlak::Vec3& spawnPosition);  // then world position
  // Then world position, then world rotation from Euler angles in degrees.
  otlak::GameObject& Spawn(std::string_view poolName, const otlak::Vec3& spawnPosition,
                           const otlak::Vec3& spawnRotation);
  // Switches off the item's first member named like go (re-parenting it when the item says so).
  // Nothing happens when no member has that name; throws when the item is unknown.
  void Despawn(std::string_view pool, otlak::GameObject& go);
  // Spawns after t seconds of game time; checks nothing now. Lost if the pool's object goes off.
  void DelayedSpawn(std::string poolname, float t);
  void DelayedSpawn(std::string poolname, float t, otlak::Vec3 spawnPosition);
  void DelayedSpawn(std::string poolname, float t, otlak::Vec3 spawnPosition,
                    otlak::Vec3 spawnRotation);

 private:
  void AddSpawnsToPool();
  otlak::GameObject& takeFree(std::string_view poolName);
  otlak::Routine StartDelayedSpawn(std::string poolname, float t);
  otlak::Routine StartDelayedSpawn(std::string poolname, float t, otlak::Vec3 spawnPosition);
  otlak::Routine StartDelayedSpawn(std::string poolname, float t, otlak::Vec3 spawnPosition,
                                   otlak::Vec3 spawnRotation);
};
