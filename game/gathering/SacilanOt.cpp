/*
 * Settles a loose piece with one delayed call: start draws the delay and books sirtagel by name,
 * which needs a Rigidbody and a BoxCollider on the same object.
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
  auto* body = &otlak::requiredComponent<otlak::Rigidbody>(*this, gameObject());
  auto* box = &otlak::requiredComponent<otlak::BoxCollider>(*this, gameObject());
  body->setKinematic(true);
  box->isTrigger = true;
}
