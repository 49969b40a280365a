/*
 * Lets a piece move under physics for a random delay, then freezes it; start schedules sirtagel by
 * a string, so renaming the method means changing that string too.
 */
#include "game/gathering/SacilanOt.h"

#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

void SacilanOt::start() {
  randomint = random().range(1.6f, 2.2f);
  invoke("sirtagel", randomint);
}

void SacilanOt::sirtagel() {
  // Both look-ups come first, so a throw leaves both components unchanged.
  auto* body = gameObject().getComponent<otlak::Rigidbody>();
  if (!body)
    throw std::runtime_error("the loose piece " + gameObject().path() + " has no Rigidbody");
  auto* box = gameObject().getComponent<otlak::BoxCollider>();
  if (!box)
    throw std::runtime_error("the loose piece " + gameObject().path() + " has no BoxCollider");
  body->setKinematic(true);
  box->isTrigger = true;
}
