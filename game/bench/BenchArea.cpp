#include "game/bench/BenchArea.h"

#include "engine/level/Registry.h"

OTLAK_REGISTER(registerBenchArea) {
  registry.add<BenchArea>("BenchArea")
      .dumpOnly("entered", [](const BenchArea& a) { return a.entered(); })
      .dumpOnly("exited", [](const BenchArea& a) { return a.exited(); });
}

void BenchArea::onTriggerEnter(otlak::Collider&) { ++entered_; }

void BenchArea::onTriggerExit(otlak::Collider&) { ++exited_; }
