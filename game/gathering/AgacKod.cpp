/*
 * Handles an axe contact on a tree in two parts: the contact itself counts, starts the animation
 * and drops a clone, while the visible change of stage comes later through a call scheduled by
 * name. Both parts find the stages through agacParent, which onTriggerEnter sets, so the two
 * scheduled methods rely on a contact having come first.
 */
#include "game/gathering/AgacKod.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/gathering/Bag.h"
#include "game/state/GameData.h"

using otlak::GameObject;
using otlak::Vec3;

otlak::Transform& AgacKod::stage(int index) const {
  GameObject* root = agacParent.get();
  if (!root)
    throw std::runtime_error("the tree stage " + gameObject().path() + " has no tree root");
  return otlak::requiredChild(*this, *root, index).transform();
}

void AgacKod::onTriggerEnter(otlak::Collider& other) {
  if (!bagNotFull() || !other.gameObject().compareTag("Balta")) return;
  otlak::Transform* parent = transform().parent();
  agacParent = parent ? parent->gameObject().ref() : otlak::ObjectRef();
  auto ownAnimator = [this] {
    return &otlak::requiredComponent<otlak::Animator>(*this, gameObject());
  };
  // The stages as they are now; switches still scheduled do not count.
  if (stage(1).gameObject().activeSelf()) {
    ownAnimator()->setEnabled(true);
    invoke("ikinciNesneGecik", 0.35f);
    GameData::Otsayisi = GameData::Otsayisi + 1;
  }
  // Tested separately from stage 1, so a tree with both active gains 2. Stage 0 stays active until
  // its switch 0.4 s later, so a second contact within that time counts again.
  if (stage(0).gameObject().activeSelf()) {
    ownAnimator()->setEnabled(true);
    invoke("ilkNesneGecik", 0.4f);
    GameData::Otsayisi = GameData::Otsayisi + 1;
  }
  const int r = random().range(0, 180);
  GameObject& clone = scene().instantiate(agacpref, other.gameObject().transform().position(),
                                          otlak::kIdentityRotation);
  o = clone.ref();
  // Tips the clone by a fixed -90 degrees and varies only its turn: r = 45 gives (-90, 45, 0).
  clone.transform().setLocalEulerAngles(Vec3(-90.0f, static_cast<float>(r), 0.0f));
}

void AgacKod::ilkNesneGecik() {
  GameObject& first = stage(0).gameObject();
  GameObject& second = stage(1).gameObject();
  first.setActive(false);
  second.setActive(true);
  // The second stage needs its collider on to receive the contact that leads to ikinciNesneGecik.
  otlak::requiredComponent<otlak::BoxCollider>(*this, second).setEnabled(true);
  otlak::requiredComponent<otlak::BoxCollider>(*this, first).setEnabled(false);
}

void AgacKod::ikinciNesneGecik() {
  GameObject& second = stage(1).gameObject();
  GameObject& last = stage(2).gameObject();
  second.setActive(false);
  last.setActive(true);
  otlak::requiredComponent<otlak::BoxCollider>(*this, second).setEnabled(false);
  engine().audio().play("fell", last.transform().position());
}
