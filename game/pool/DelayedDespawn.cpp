/*
 * Each enable starts one routine that waits, then hands this object to the shared pool.
 */
#include "game/pool/DelayedDespawn.h"

#include "engine/scene/GameObject.h"
#include "game/pool/KobbelManager.h"

void DelayedDespawn::onEnable() { Despawn(); }

void DelayedDespawn::Despawn() {
  startRoutine(otlak::Routine().wait(5.0f).then([this] {
    KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Despawn("TestCube", gameObject());
  }));
}
