#pragma once
// The burst benchmark's driver: places the trigger areas, spawns pieces from a KobbelPool in
// bursts at a fixed interval of game time, takes them back when they reach the farmer, and keeps
// the counts `otlak bench` prints. One per bench level, on its own object.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/level/Template.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/pool/KobbelPool.h"

class BenchArea;

class BurstBench : public otlak::Behaviour {
 public:
  // ---- level-editable ----
  otlak::Ref<KobbelPool> pool;      // the pool the pieces come from
  std::string item = "BenchPiece";  // the pool item spawned
  otlak::ObjectRef farmer;          // what the pieces home on
  otlak::TemplateRef areaTemplate;  // a trigger area with a BenchArea
  int areas = 0;                    // trigger areas placed at awake
  float areaRange = 40.0f;          // areas at x, z uniform in [-areaRange, areaRange], y 0
  float interval = 0.1f;            // seconds of game time between bursts
  int perBurst = 8;                 // pieces per burst
  otlak::Vec3 spawnPoint{0.0f, 5.0f, 0.0f};  // world position every piece starts at

  // ---- hooks ----
  void awake() override;  // places the areas
  void start() override;  // starts the bursts, unless the pool has no members for the item

  // ---- operations ----
  void burst();  // spawns perBurst pieces now; a failed spawn is counted, not thrown
  // Gives a piece back to the pool (called by BenchPiece); counts it.
  void returnPiece(otlak::GameObject& piece);
  otlak::Vec3 farmerPosition() const;  // world; throws when the level has no farmer

  // ---- counts (read after the run) ----
  int pieceCount() const;  // members of the item in the pool
  int areaCount() const { return static_cast<int>(areaList_.size()); }
  long long spawns() const { return spawns_; }
  long long returns() const { return returns_; }
  long long spawnFailures() const { return spawnFail_; }
  long long maxActive() const { return maxActive_; }  // most pieces out at once
  long long areaEntered() const;                      // Enter events summed over the areas
  long long areaExited() const;                       // Exit events summed over the areas

 private:
  std::vector<otlak::Ref<BenchArea>> areaList_;
  long long spawns_ = 0;
  long long returns_ = 0;
  long long spawnFail_ = 0;
  long long maxActive_ = 0;
};
