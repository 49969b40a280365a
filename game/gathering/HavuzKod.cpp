#include "game/gathering/HavuzKod.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"

namespace {

otlak::SphereCollider& ownSphere(HavuzKod& pond) {
  return otlak::requiredComponent<otlak::SphereCollider>(pond, pond.gameObject());
}

}  // namespace

void HavuzKod::onTriggerEnter(otlak::Collider& other) {
  if (!other.gameObject().compareTag("Balta")) return;
  mavuz += kPerContact;
  if (mavuz > 99.0f) {
    mavuzBitti = true;
    ownSphere(*this).setEnabled(false);
  }
}

void HavuzKod::update() {
  // The fixed step, not the frame time, sets the pace: once per frame, whatever the frame length.
  if (havuz < 100.0f)
    havuz = havuz + (mavuz - havuz) * otlak::clamp01(engine().time().fixedDeltaTime() * 20.0f);
  otlak::MeshRenderer* mesh = gameObject().getComponentInChildren<otlak::MeshRenderer>();
  if (mesh) mesh->setBlendShapeWeight(0, havuz);
  if (mavuzBitti) {
    timer += deltaTime();
    if (timer >= kRespawnTime) {
      havuzRespawn();
      timer = 0.0f;
    }
  }
  // Reported after the countdown, so a pond without its mesh still reopens.
  if (!mesh)
    throw std::runtime_error("HavuzKod needs a MeshRenderer (blend shape 0) on its object");
}

void HavuzKod::havuzRespawn() {
  if (!mavuzBitti) return;
  havuz = 0.0f;
  mavuz = 0.0f;
  ownSphere(*this).setEnabled(true);
  mavuzBitti = false;
}
