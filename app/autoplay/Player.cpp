#include "app/autoplay/Player.h"

#include "engine/Engine.h"

namespace otlak::autoplay {

Player::Player(Engine& engine, BotInput& input, BotDef def)
    : engine_(&engine),
      input_(&input),
      def_(def),
      view_(engine),
      finger_(engine, input, view_, def.seed) {}

bool Player::beginTurn() {
  if (engine_->currentLevel() != level_) {
    levelChanged();
    // The new level's farmer never saw the press of a drag begun in the old one: lift, press anew.
    if (input_->held()) {
      input_->release();
      return false;
    }
  }
  input_->idle();
  return view_.ready();
}

}  // namespace otlak::autoplay
