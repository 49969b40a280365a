/*
 * Lets a tuft be cut once: a contact sets kesildi and schedules a method chosen by tag, and that
 * method swaps or returns the tuft through the pool. onEnable clears the mark, so a tuft enabled
 * again after pooling can be cut again.
 */
#include "game/gathering/GrassKod.h"

#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/pool/KobbelManager.h"

using otlak::Vec3;

void GrassKod::onEnable() {
  otlak::requiredComponent<otlak::Animator>(*this, gameObject())
      .setEnabled(false);  // the axe's hit switches it on
  kesildi = false;
}

void GrassKod::onTriggerEnter(otlak::Collider& other) {
  if (!other.gameObject().compareTag("Balta")) return;
  auto* box = gameObject().getComponent<otlak::BoxCollider>();
  const bool live = box && box->enabled();
  if (gameObject().compareTag("Agac") && live && !kesildi) {
    invoke("ilkNesneGecik", 0.4f);
    kesildi = true;
  }
  if (gameObject().compareTag("Short") && !kesildi && live) {
    invoke("ikinciNesneGecik", 0.3f);
    kesildi = true;
  }
}

void GrassKod::ilkNesneGecik() {
  const Vec3 euler = transform().eulerAngles();
  // Position and the y and z angles carry over from the tall tuft; only the pitch is replaced.
  KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Spawn(
      "Short", transform().position(), Vec3(kShortTuftPitch, euler.y, euler.z));
  scene().destroy(gameObject());  // tall tufts are not pooled
}

void GrassKod::ikinciNesneGecik() {
  KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Despawn("Short", gameObject());
}
