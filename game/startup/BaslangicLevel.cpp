#include "game/startup/BaslangicLevel.h"

#include <string>

#include "engine/Engine.h"
#include "engine/sdk/Sdks.h"
#include "game/state/GameData.h"

void BaslangicLevel::start() {
  engine().sdk().analytics->initialize();
  if (GameData::Level == 1) engine().loadLevel("level1");
  if (GameData::Level == 2) engine().loadLevel("level2");
  // A save naming no level keeps the boot scene; say why, since nothing else will.
  const int level = GameData::Level;
  if (level != 1 && level != 2)
    log().error("saved Level is " + std::to_string(level) +
                ", which names no level (1 or 2); staying on the boot scene");
}
