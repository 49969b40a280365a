#pragma once
// An engine whose assets folder is a temporary one, so each test writes the controllers it needs.

#include <memory>
#include <string>

#include "support/TestSupport.h"

namespace otlak::test {

struct AnimFixture {
  TempDir assets;
  std::unique_ptr<EngineFixture> fx;

  AnimFixture() {
    std::filesystem::create_directories(assets.path() / "levels");
    EngineDef def;
    def.assetsDir = assets.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
  }
  void controller(const std::string& name, const std::string& json) {
    writeFile(assets / ("animators/" + name + ".json"), json);
  }
  Engine& engine() { return fx->engine(); }
};

}  // namespace otlak::test
