#pragma once
// Assets for the gathering tests: a farmer controller with the harvest loop, a cut animation, and
// pooled "Ot" and "Short" templates, written to a temporary assets folder.

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/player/PlayerController.h"
#include "support/TestSupport.h"

namespace otlak::test {

inline void writeGatheringAssets(const TempDir& dir) {
  writeFile(dir / "animators" / "test_farmer.json", R"({
    "parameters": {"kosacakmi": false, "vuracakmi": false, "fishing": false},
    "defaultState": "Idle",
    "states": [{"name": "Idle", "length": 1.0}, {"name": "harvest", "length": 1.0},
               {"name": "fishing", "length": 1.0}],
    "transitions": [{"from": "Idle", "to": "harvest", "when": {"vuracakmi": true}},
                    {"from": "harvest", "to": "Idle", "when": {"vuracakmi": false}}]})");
  writeFile(dir / "animators" / "test_cut.json",
            R"({"states": [{"name": "Cut", "length": 0.5, "loop": false}]})");
  writeFile(dir / "templates" / "test_Ot.json", R"({"name": "Ot", "components": [
    {"type": "Rigidbody", "useGravity": false, "drag": 5}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
    {"type": "DespawnExample"}]})");
  writeFile(dir / "templates" / "test_Short.json",
            R"({"name": "Short", "tag": "Short", "components": [
    {"type": "BoxCollider", "isTrigger": true}, {"type": "Animator", "controller": "test_cut"},
    {"type": "GrassKod"}]})");
  writeFile(dir / "templates" / "test_Chip.json", R"({"name": "Chip"})");
}

// An engine on those assets, with the shared statics back at their first-frame values.
class GatheringFixture {
 public:
  // A bare axe: tag "Balta", a kinematic body and a trigger box, at x (no BaltaKod).
  static std::string plainAxe(float x = 0.0f) {
    return R"({"name": "axe", "tag": "Balta", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "isTrigger": true}]})";
  }
  // The farmer's model and a swinging axe at the origin, its window driven by the model's harvest.
  static std::string axeRig() {
    return R"({"name": "model", "components": [{"type": "Animator", "controller": "test_farmer"}]},
      {"name": "axe", "tag": "Balta", "components": [
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "isTrigger": true}, {"type": "BaltaKod", "stickmanAnim": "/model"}]})";
  }
  void place(const std::string& path, Vec3 p) { fx->find(path).transform().setPosition(p); }

  GatheringFixture() {
    writeGatheringAssets(dir);
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
    PlayerController::kosuyorMu = false;
    PlayerController::hangiFeed = 0;
  }
  TempDir dir;
  std::unique_ptr<EngineFixture> fx;
};

// The pool object of the gathering levels: "Ot" and "Short" items.
inline std::string gatheringPool(int ot = 16, int shortTufts = 4) {
  return R"({"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
    {"name": "Ot", "template": "template:test_Ot", "preloadAmount": )" +
         std::to_string(ot) + R"(, "reparent": true},
    {"name": "Short", "template": "template:test_Short", "preloadAmount": )" +
         std::to_string(shortTufts) + R"(, "reparent": true}]}]})";
}

}  // namespace otlak::test
