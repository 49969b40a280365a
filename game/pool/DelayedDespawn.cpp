#include "game/pool/DelayedDespawn.h"

#include "engine/level/Registry.h"
#include "game/pool/KobbelManager.h"

OTLAK_REGISTER(registerDelayedDespawn) { registry.add<DelayedDespawn>("DelayedDespawn"); }

void DelayedDespawn::onEnable() { Despawn(); }

void DelayedDespawn::Despawn() {
  startRoutine(otlak::Routine().wait(5.0f).then([this] {
    KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Despawn("TestCube", gameObject());
  }));
}
