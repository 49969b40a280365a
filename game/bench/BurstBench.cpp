/*
 * Spreads the counting areas, then repeats a burst of spawns on a timer and tallies what goes out
 * and comes back. A spawned piece is given this bench, reads the farmer's position from it and
 * calls returnPiece on arrival. Spawning and returning both use the item name, so it must stay
 * unchanged while pieces are out.
 */
#include "game/bench/BurstBench.h"

#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/bench/BenchArea.h"
#include "game/bench/BenchPiece.h"

using otlak::GameObject;
using otlak::Vec3;

void BurstBench::awake() {
  if (areas > 0 && !areaTemplate)
    throw std::runtime_error("BurstBench: \"areas\" is " + std::to_string(areas) +
                             " but there is no \"areaTemplate\"");
  otlak::Random& rnd = random();
  for (int i = 0; i < areas; ++i) {
    const float x = rnd.range(-areaRange, areaRange);
    const float z = rnd.range(-areaRange, areaRange);
    GameObject& a = scene().instantiate(areaTemplate, Vec3(x, 0.0f, z), otlak::kIdentityRotation);
    a.setName("area_" + std::to_string(i));
    auto* counter = a.getComponent<BenchArea>();
    if (!counter)
      throw std::runtime_error("BurstBench: the area template " + areaTemplate.name +
                               " has no BenchArea");
    areaList_.emplace_back(counter);
  }
}

void BurstBench::start() {
  if (perBurst <= 0 || pieceCount() == 0) return;  // nothing to spawn: the idle scenario
  // Written as a negated test so that NaN is refused too.
  if (!(interval > 0.0f))
    throw std::runtime_error("BurstBench: \"interval\" must be above 0 seconds");
  invokeRepeating("burst", interval, interval);
}

int BurstBench::pieceCount() const {
  const KobbelPool* p = pool.get();
  if (!p) return 0;
  // An item the pool does not know counts as 0 members, which start treats as idle.
  auto it = p->spawns.find(item);
  return it == p->spawns.end() ? 0 : static_cast<int>(it->second.size());
}

Vec3 BurstBench::farmerPosition() const {
  const GameObject* f = farmer.get();
  if (!f) throw std::runtime_error("BurstBench: no farmer to home on");
  return f->transform().position();
}

void BurstBench::burst() {
  KobbelPool* p = pool.get();
  if (!p) throw std::runtime_error("BurstBench: no pool");
  for (int i = 0; i < perBurst; ++i) {
    GameObject* piece = nullptr;
    try {
      piece = &p->Spawn(item, spawnPoint);
    } catch (const std::runtime_error&) {
      ++spawnFail_;  // the pool is exhausted: the count says so, the run goes on
      continue;
    }
    ++spawns_;
    if (auto* bp = piece->getComponent<BenchPiece>()) bp->setBench(*this);
  }
  // Only spawns raise the number out, so checking after the burst catches its peak: 16 spawned and
  // 3 returned gives 13.
  maxActive_ = std::max(maxActive_, spawns_ - returns_);
}

void BurstBench::returnPiece(GameObject& piece) {
  KobbelPool* p = pool.get();
  if (!p) throw std::runtime_error("BurstBench: no pool");
  p->Despawn(item, piece);
  // Counted after Despawn, so a return that throws is not counted.
  ++returns_;
}

long long BurstBench::areaEntered() const {
  long long n = 0;
  // An area destroyed since awake is skipped, and its events drop out of the sum.
  for (const auto& a : areaList_)
    if (const BenchArea* c = a.get()) n += c->entered();
  return n;
}

long long BurstBench::areaExited() const {
  long long n = 0;
  for (const auto& a : areaList_)
    if (const BenchArea* c = a.get()) n += c->exited();
  return n;
}
