#include "game/player/PlayerController.h"

#include "engine/Engine.h"
#include "engine/level/Registry.h"
#include "game/state/Statics.h"

bool PlayerController::kosuyorMu = false;
int PlayerController::hangiFeed = 0;
bool PlayerController::levelGecteMi = false;

namespace {
[[maybe_unused]] const bool staticsAdded = [] {
  addStatic("PlayerController.kosuyorMu", [] { return nlohmann::json(PlayerController::kosuyorMu); });
  addStatic("PlayerController.hangiFeed", [] { return nlohmann::json(PlayerController::hangiFeed); });
  addStatic("PlayerController.levelGecteMi", [] { return nlohmann::json(PlayerController::levelGecteMi); });
  return true;
}();
}  // namespace

OTLAK_REGISTER(registerPlayerController) {
  registry.add<PlayerController>("PlayerController")
      .field("dragSpeed", &PlayerController::dragSpeed)
      .field("rotationSpeed", &PlayerController::rotationSpeed)
      .field("dragOrigin", &PlayerController::dragOrigin)
      .field("cameraDragging", &PlayerController::cameraDragging)
      .field("rotationSpeed2", &PlayerController::rotationSpeed2)
      .field("upgradePage", &PlayerController::upgradePage)
      .field("gidecekOt", &PlayerController::gidecekOt)
      .field("gidecekOtlar", &PlayerController::gidecekOtlar)
      .field("gidecekOtSpawnOldu", &PlayerController::gidecekOtSpawnOldu)
      .field("gidecekOtSpawnOldu1", &PlayerController::gidecekOtSpawnOldu1)
      .field("invokeBasladi", &PlayerController::invokeBasladi)
      .field("upgradeAcik", &PlayerController::upgradeAcik)
      .field("buttonaDegiyor", &PlayerController::buttonaDegiyor)
      .field("sutKolisi", &PlayerController::sutKolisi)
      .field("slider", &PlayerController::slider)
      .field("nextLevelArea", &PlayerController::nextLevelArea)
      .field("yer1", &PlayerController::yer1)
      .field("timer", &PlayerController::timer)
      .method("gidecekOtSpawn", &PlayerController::gidecekOtSpawn)
      .method("gidecekOtSpawn1", &PlayerController::gidecekOtSpawn1)
      .method("upgradeXButton", &PlayerController::upgradeXButton)
      .method("sellexit", &PlayerController::sellexit);
}

void PlayerController::start() {
  levelGecteMi = false;
  hangiFeed = 0;
  kosuyorMu = false;
}

void PlayerController::update() {}

void PlayerController::onTriggerEnter(otlak::Collider&) {}
void PlayerController::onTriggerStay(otlak::Collider&) {}
void PlayerController::onTriggerExit(otlak::Collider&) {}

void PlayerController::gidecekOtSpawn() {}
void PlayerController::gidecekOtSpawn1() {}
void PlayerController::upgradeXButton() {}
void PlayerController::sellexit() { hangiFeed = 0; }

void PlayerController::levelChange(int, int, const char*) {}
void PlayerController::launchPieces(int, int, bool&) {}
void PlayerController::spawnMilk(const otlak::Vec3&) {}
