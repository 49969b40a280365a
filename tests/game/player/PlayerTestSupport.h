/*
 * Builds a small farmer level on a temporary assets directory and drives it with scripted pointer
 * input. The constructor writes the animator and template files, starts the engine on that
 * directory and resets the shared static flags. A test then joins the strings from farmer() and
 * camera() with commas and hands them to loadLevel(), which has to happen before pc() can find the
 * farmer. Pointer helpers each queue one event and run one frame.
 */
#pragma once
// A farmer level for the PlayerController tests: the farmer with his body and animator, a main
// camera, and pointer helpers that script the next frame's input.

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/input/InputTimeline.h"
#include "game/economy/SahneScripts.h"
#include "game/player/PlayerController.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

namespace otlak::test {

class FarmerFixture {
 public:
  FarmerFixture() {
    writeFile(dir / "animators" / "test_farmer.json", R"({
      "parameters": {"kosacakmi": false, "vuracakmi": false, "fishing": false},
      "states": [{"name": "Idle", "length": 1.0}, {"name": "run", "length": 1.0}],
      "transitions": [{"from": "Idle", "to": "run", "when": {"kosacakmi": true}},
                      {"from": "run", "to": "Idle", "when": {"kosacakmi": false}}]})");
    writeFile(dir / "templates" / "test_Milk.json", R"({"name": "Milk"})");
    writeFile(dir / "templates" / "test_FeedPiece.json",
              R"({"name": "FeedPiece", "children": [{"name": "piece", "active": false}]})");
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
    // These are statics, so without the reset a value left by an earlier test in the same process
    // would leak into this one.
    PlayerController::kosuyorMu = false;
    PlayerController::hangiFeed = 0;
    PlayerController::levelGecteMi = false;
    SahneScripts::taskPageAcikMi = false;
    SahneScripts::gerekliYem = 100;
  }
  ~FarmerFixture() { SahneScripts::taskPageAcikMi = false; }

  // The farmer object's JSON with extra PlayerController fields (a JSON fragment, may be empty).
  static std::string farmer(const std::string& fields = "",
                            const std::string& position = "[0, 0, 0]") {
    // The separating comma is added only for non-empty fields, so a caller's fragment must not
    // begin with one.
    return R"({"name": "farmer", "tag": "Player", "position": )" + position + R"(, "components": [
      {"type": "Rigidbody", "useGravity": false, "freezeRotation": true},
      {"type": "BoxCollider", "size": [1, 2, 1]},
      {"type": "Animator", "controller": "test_farmer"},
      {"type": "PlayerController")" +
           (fields.empty() ? "" : ", " + fields) + "}]}";
  }
  static std::string camera() {
    return R"({"name": "cam", "tag": "MainCamera", "position": [0, 30, -20], "rotation": [50, 0, 0],
               "components": [{"type": "Camera"}]})";
  }
  void loadLevel(const std::string& objects) { fx->load(R"({"objects": [)" + objects + "]}"); }

  // ---- input for the next frame, then that frame ----
  void down(float x, float y) { event(InputTimeline::Event::Down, true, Vec2(x, y)); }
  void move(float x, float y) { event(InputTimeline::Event::Move, true, Vec2(x, y)); }
  void up() { event(InputTimeline::Event::Up, false, Vec2(0.0f)); }
  void still(int n = 1) { fx->frames(n); }

  PlayerController& pc() { return fx->component<PlayerController>("/farmer"); }
  Engine& engine() { return fx->engine(); }

  // Declared before fx so that the engine is destroyed first, while its assets directory object
  // still exists.
  TempDir dir;
  std::unique_ptr<EngineFixture> fx;

 private:
  void event(InputTimeline::Event::Kind kind, bool hasPosition, Vec2 p) {
    InputTimeline::Event e;
    // Stamped with the current frame count, so the single frame run below is the one that gets the
    // event; down() followed by move() takes two frames.
    e.frame = fx->engine().time().frameCount();
    e.kind = kind;
    e.hasPosition = hasPosition;
    e.position = p;
    fx->timeline().add(e);
    fx->frames(1);
  }
};

}  // namespace otlak::test
