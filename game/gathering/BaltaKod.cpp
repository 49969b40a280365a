/*
 * Opens and shuts the axe's own collider by the farmer's animation, then turns each accepted
 * contact into pieces, bag content, sound and a vibration. update decides when contacts can
 * happen; onTriggerEnter checks only the target's tag and relies on that gating for the bag and
 * running rules.
 */
#include "game/gathering/BaltaKod.h"

#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "game/gathering/Bag.h"
#include "game/player/PlayerController.h"
#include "game/pool/KobbelManager.h"
#include "game/state/Buzz.h"
#include "game/state/GameData.h"

using otlak::Vec3;

void BaltaKod::update() {
  auto* box = &otlak::requiredComponent<otlak::BoxCollider>(*this, gameObject());
  if (!bagNotFull()) {
    box->setEnabled(false);
    return;
  }
  if (PlayerController::kosuyorMu) box->setEnabled(false);
  otlak::Animator* anim = &required(*this, stickmanAnim, "stickmanAnim");
  if (anim->currentStateName() != "harvest" || PlayerController::kosuyorMu) {
    box->setEnabled(false);
    return;
  }
  // Fraction of the current cycle; the whole part counts completed cycles.
  const float t = std::fmod(anim->normalizedTime(), 1.0f);
  // With normalizedTime at 3.3, t is 0.3 and the collider opens; at 3.5 it closes, and at 3.7 it
  // stays as it was.
  if (0.2f < t && t < 0.45f) {
    box->setEnabled(true);
  } else if (0.45f < t && t < 0.6f) {
    box->setEnabled(false);
  }
  // Otherwise (t <= 0.2, exactly 0.45, or >= 0.6) the collider keeps its state.
}

void BaltaKod::onTriggerEnter(otlak::Collider& other) {
  otlak::GameObject& target = other.gameObject();
  if (!target.compareTag("Agac") && !target.compareTag("Short")) return;
  for (int i = 0; i < kPiecesPerHit; ++i) {
    KobbelPool& pool = KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"];
    const Vec3 at = target.transform().position() + Vec3(0.0f, 5.0f, 0.0f);
    // Drawn anew for each piece, so the eight start from the same point with their own rotations.
    const int rx = random().range(-180, 180);
    const int ry = random().range(-180, 180);
    const int rz = random().range(-180, 180);
    pool.Spawn("Ot", at,
               Vec3(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz)));
  }
  GameData::Otsayisi = GameData::Otsayisi + kBagPerHit;
  engine().audio().play(target.compareTag("Agac") ? "chop" : "cut", target.transform().position());
  engine().haptics().pulse(Buzz::kHitMs);
  // Grass tufts switch their Animator off in GrassKod::onEnable, so their motion waits for this
  // line.
  otlak::requiredComponent<otlak::Animator>(*this, target).setEnabled(true);
}
