#include "game/gathering/SacilanOt.h"

#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/level/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

OTLAK_REGISTER(registerSacilanOt) {
  registry.add<SacilanOt>("SacilanOt")
      .dumpOnly("randomint", [](const SacilanOt& s) { return s.randomintValue(); })
      .method("sirtagel", &SacilanOt::sirtagel);
}

void SacilanOt::start() {
  randomint = random().range(1.6f, 2.2f);
  invoke("sirtagel", randomint);
}

void SacilanOt::sirtagel() {
  auto* body = gameObject().getComponent<otlak::Rigidbody>();
  if (!body) throw std::runtime_error("the loose piece " + gameObject().path() + " has no Rigidbody");
  auto* box = gameObject().getComponent<otlak::BoxCollider>();
  if (!box) throw std::runtime_error("the loose piece " + gameObject().path() + " has no BoxCollider");
  body->setKinematic(true);
  box->isTrigger = true;
}
