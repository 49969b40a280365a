/*
 * Makes the benchmark's components available to levels and exposes their counters to dumps.
 * BurstBench holds the burst settings and the spawn and return totals, BenchPiece the ranges and
 * homing values of a piece, and BenchArea the trigger events it has counted. Settings are level
 * fields, while measurements are dump-only, so a level cannot preset a result.
 */
#include "game/bench/BenchModule.h"

#include "engine/level/Registry.h"
#include "game/bench/BenchArea.h"
#include "game/bench/BenchPiece.h"
#include "game/bench/BurstBench.h"

namespace {

void registerBenchTypes(otlak::Registry& registry) {
  registry.add<BenchArea>("BenchArea")
      .dumpOnly("entered", [](const BenchArea& a) { return a.entered(); })
      .dumpOnly("exited", [](const BenchArea& a) { return a.exited(); });

  registry.add<BenchPiece>("BenchPiece")
      .field("minScale", &BenchPiece::minScale)
      .field("maxScale", &BenchPiece::maxScale)
      .field("impulseMin", &BenchPiece::impulseMin)
      .field("impulseMax", &BenchPiece::impulseMax)
      .field("impulseScale", &BenchPiece::impulseScale)
      .field("minDelay", &BenchPiece::minDelay)
      .field("maxDelay", &BenchPiece::maxDelay)
      .field("homingHeight", &BenchPiece::homingHeight)
      .field("homingRate", &BenchPiece::homingRate)
      .field("returnDistance", &BenchPiece::returnDistance)
      .dumpOnly("delay", [](const BenchPiece& p) { return p.delay(); })
      .dumpOnly("timer", [](const BenchPiece& p) { return p.timer(); });

  // The burst method is registered by name beside the fields. The dump key "spawnFail" reads
  // spawnFailures(), so the key and the accessor differ.
  registry.add<BurstBench>("BurstBench")
      .field("pool", &BurstBench::pool)
      .field("item", &BurstBench::item)
      .field("farmer", &BurstBench::farmer)
      .field("areaTemplate", &BurstBench::areaTemplate)
      .field("areas", &BurstBench::areas)
      .field("areaRange", &BurstBench::areaRange)
      .field("interval", &BurstBench::interval)
      .field("perBurst", &BurstBench::perBurst)
      .field("spawnPoint", &BurstBench::spawnPoint)
      .method("burst", &BurstBench::burst)
      .dumpOnly("spawns", [](const BurstBench& b) { return b.spawns(); })
      .dumpOnly("returns", [](const BurstBench& b) { return b.returns(); })
      .dumpOnly("spawnFail", [](const BurstBench& b) { return b.spawnFailures(); })
      .dumpOnly("maxActive", [](const BurstBench& b) { return b.maxActive(); });
}

}  // namespace

// Gives only a name and a type registration, with no install or uninstall step, unlike the game's
// module.
const otlak::EngineModule& benchModule() {
  static const otlak::EngineModule m{"bench", registerBenchTypes};
  return m;
}
