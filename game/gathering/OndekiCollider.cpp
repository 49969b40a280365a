#include "game/gathering/OndekiCollider.h"

#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "game/gathering/Bag.h"
#include "game/player/PlayerController.h"
#include "game/state/GameData.h"

void OndekiCollider::start() {
  vuruyorMu = false;
  vuruyorMuBalik = false;
}

void OndekiCollider::switchOffTool() {
  otlak::requiredComponent<otlak::BoxCollider>(*this, baltasap, "baltasap").setEnabled(false);
}

void OndekiCollider::onTriggerStay(otlak::Collider& other) {
  if (!bagNotFull() || PlayerController::kosuyorMu) return;  // raised flags stay raised
  otlak::GameObject& target = other.gameObject();
  if (target.compareTag("Agac") || target.compareTag("Short")) {
    hangiCiftlik = 1;
    agac = target.ref();
    vuruyorMu = true;
  }
  if (target.compareTag("Havuz")) {
    hangiCiftlik = 2;
    agac = target.ref();
    vuruyorMuBalik = true;
  }
}

void OndekiCollider::onTriggerExit(otlak::Collider& other) {
  // A target switched off or destroyed (a tuft swapped or pooled, a tree stage replaced, the pond
  // closed) is left to the every-frame pass: the physics steps before it may pick up the next
  // target, so the farmer works on without a break. Only a real separation clears at once.
  if (!other.isActiveAndEnabled()) return;
  const otlak::GameObject& target = other.gameObject();
  if (target.compareTag("Agac") || target.compareTag("Short")) {
    vuruyorMu = false;
    switchOffTool();
  }
  if (target.compareTag("Havuz")) {
    vuruyorMuBalik = false;
    switchOffTool();
  }
}

void OndekiCollider::update() {
  auto* animator = &otlak::requiredComponent<otlak::Animator>(*this, stickman, "stickman");
  // The values of the previous frame and the physics steps since: a flag cleared below reaches
  // the animation one frame later.
  animator->setBool("vuracakmi", vuruyorMu);
  animator->setBool("fishing", vuruyorMuBalik);

  if (bagNotFull()) {
    if (!vuruyorMu) switchOffTool();
    if (otlak::GameObject* target = agac.get()) {
      if (!target->activeSelf()) {  // a tuft returned to the pool, a tree stage replaced
        switchOffTool();
        vuruyorMu = false;
        vuruyorMuBalik = false;
      }
      if (hangiCiftlik == 2) {
        auto* sphere = &otlak::requiredComponent<otlak::SphereCollider>(*this, *target);
        if (!sphere->enabled()) vuruyorMuBalik = false;  // the pond is depleted
      }
    } else {  // never set, or destroyed (a tall tuft once cut)
      vuruyorMu = false;
      vuruyorMuBalik = false;
    }
  } else {
    vuruyorMu = false;
    vuruyorMuBalik = false;
  }
}
