/*
 * Builds a by-name index of the level's pools and answers lookups from it. awake fills it from the
 * pools found in the scene, and it has to run before KobbelPools() is called, which otherwise
 * throws. Lookups return a reference, so a missing name or a destroyed pool is an exception, not a
 * null.
 */
#include "game/pool/KobbelManager.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/level/Registry.h"

KobbelPool& KobbelManager::Dictionary::operator[](std::string_view key) const {
  auto it = entries_.find(key);
  KobbelPool* pool = it == entries_.end() ? nullptr : it->second.get();
  if (!pool)
    throw std::runtime_error("no pool named \"" + std::string(key) +
                             "\" in the KobbelManager registry");
  return *pool;
}

void KobbelManager::Dictionary::add(std::string key, KobbelPool& pool) {
  if (entries_.count(key))
    throw std::runtime_error("a pool named \"" + key +
                             "\" is already in the KobbelManager registry");
  entries_.emplace(std::move(key), otlak::Ref<KobbelPool>(&pool));
}

std::vector<std::string> KobbelManager::Dictionary::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : entries_) out.push_back(k);
  return out;
}

void KobbelManager::awake() {
  // Set before the search, so a level without pools still counts as built and a lookup reports the
  // missing pool by name.
  kobbelPools = Dictionary{};
  const std::vector<KobbelPool*> pools = scene().findObjectsOfType<KobbelPool>();
  if (pools.empty()) {
    log().info("Couldn\u00B4t add spawn to the Dictionary");
    return;
  }
  for (KobbelPool* p : pools) kobbelPools->add(p->gameObject().name(), *p);
}

KobbelManager::Dictionary& KobbelManager::KobbelPools() {
  if (!kobbelPools)
    throw std::runtime_error("the KobbelManager registry is read before it was built");
  return *kobbelPools;
}
