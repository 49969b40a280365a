/*
 * Lets the rod touch the pond only during part of the "fishing" animation, then turns that contact
 * into pooled fish, effects and credit. update holds the collider shut while the bag is full or
 * the farmer runs, so onTriggerEnter tests nothing but the tag.
 */
#include "game/gathering/OltaKod.h"

#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/core/Random.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "game/gathering/Bag.h"
#include "game/player/PlayerController.h"
#include "game/pool/KobbelManager.h"
#include "game/state/Buzz.h"
#include "game/state/GameData.h"

using otlak::Vec3;

namespace {

otlak::BoxCollider& ownBox(OltaKod& rod) {
  return otlak::requiredComponent<otlak::BoxCollider>(rod, rod.gameObject());
}

}  // namespace

void OltaKod::update() {
  if (!bagNotFull()) {
    ownBox(*this).setEnabled(false);
    return;
  }
  if (PlayerController::kosuyorMu) ownBox(*this).setEnabled(false);
  otlak::Animator* anim = &required(*this, stickmanAnim, "stickmanAnim");
  if (anim->currentStateName() != "fishing" || PlayerController::kosuyorMu) {
    ownBox(*this).setEnabled(false);
    return;
  }
  const float t = std::fmod(anim->normalizedTime(), 1.0f);
  if (t > kOpenFrom && t < kCloseFrom) {
    // Asked before the collider is switched on, so the sound marks the change from shut to open
    // and isn't repeated on the following frames of the window.
    if (!ownBox(*this).enabled()) engine().audio().play("cast", transform().position());
    ownBox(*this).setEnabled(true);
  } else if (t > kCloseFrom && t < kCloseTo) {
    ownBox(*this).setEnabled(false);
  }
}

void OltaKod::onTriggerEnter(otlak::Collider& other) {
  if (!other.gameObject().compareTag("Havuz")) return;
  if (otlak::ParticleEffect* fx = gameObject().getComponent<otlak::ParticleEffect>()) fx->play();
  engine().audio().play("splash", transform().position());
  engine().haptics().pulse(Buzz::kCatchMs);
  for (int i = 0; i < kBalik + kBalik2; ++i) {
    KobbelPool& pool = KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"];
    const Vec3 at = transform().position() + Vec3(0.0f, 5.0f, 0.0f);
    const int rx = random().range(-180, 180);
    const int ry = random().range(-180, 180);
    const int rz = random().range(-180, 180);
    // The first kBalik rounds spawn "Balik" and the remaining kBalik2 rounds spawn "Balik2".
    pool.Spawn(i < kBalik ? "Balik" : "Balik2", at,
               Vec3(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz)));
  }
  GameData::Otsayisi = GameData::Otsayisi + kCatch;
  // This second counter feeds task 3 in level 2, where Tasks::update copies it as progress.
  GameData::Levelotsayisi = GameData::Levelotsayisi + kCatch;
}
