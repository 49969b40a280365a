#pragma once
// The level-wide registry of pools, keyed by the name of each pool's scene object. Built once,
// when the manager's object is created; every pool request goes
//   KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Spawn(...)

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "game/pool/GenericSingleton.h"
#include "game/pool/KobbelPool.h"

class KobbelManager : public GenericSingleton<KobbelManager> {
 public:
  // Pools by name. Does not own them; a destroyed pool reads as missing.
  class Dictionary {
   public:
    KobbelPool& operator[](std::string_view key) const;  // throws std::runtime_error when absent
    void add(std::string key, KobbelPool& pool);         // throws when the key is taken
    bool contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    std::vector<std::string> keys() const;  // sorted

   private:
    std::map<std::string, otlak::Ref<KobbelPool>, std::less<>> entries_;
  };

  void awake() override;  // builds the registry from the active pools of the level

  // The registry; throws if read before the manager's creation callback has run.
  Dictionary& KobbelPools();
  void setKobbelPools(Dictionary pools) { kobbelPools = std::move(pools); }
  bool built() const { return kobbelPools.has_value(); }  // the creation callback has run

 private:
  std::optional<Dictionary> kobbelPools;
};
