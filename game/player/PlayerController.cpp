#include "game/player/PlayerController.h"

#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/economy/SahneScripts.h"
#include "game/pool/KobbelManager.h"
#include "game/state/Buzz.h"
#include "game/state/GameData.h"
#include "game/state/Pens.h"
#include "game/state/Saturating.h"

using otlak::GameObject;
using otlak::Quat;
using otlak::Vec2;
using otlak::Vec3;

bool PlayerController::kosuyorMu = false;
int PlayerController::hangiFeed = 0;
bool PlayerController::levelGecteMi = false;

namespace {

constexpr float kEdgeFraction = 0.2f;     // of the screen width, for both edge tests
constexpr float kPickupInterval = 0.15f;  // seconds between two bottles
constexpr int kMoneyPerBottle = 5;
const Vec3 kBottleRotation(0.0f, 120.0f, 0.0f);  // Euler degrees of every spawned bottle
const Vec3 kPieceLaunchOffset(0.0f, 15.0f, 5.0f);

// Turns from `from` towards `to` by at most maxDegrees; lands on `to` when it is closer.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float d = std::min(std::abs(glm::dot(from, to)), 1.0f);
  const float angle = d > 1.0f - 1e-6f ? 0.0f : glm::degrees(2.0f * std::acos(d));
  if (angle == 0.0f) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace

// ---- first frame ----

void PlayerController::start() {
  levelGecteMi = false;
  hangiFeed = 0;
  kosuyorMu = false;
}

// ---- every frame: steering ----

// Every frame: the feeding calls and the way out follow the saved state, then the pointer steers
// unless a button or the task page holds it.
void PlayerController::update() {
  stopFeedingWhenDone();
  openWayOutAtHundredSold();
  if (pointerOnButton()) return;
  if (SahneScripts::taskPageAcikMi) return;
  if (!followPointer()) return;
  steer();
}

void PlayerController::stopFeedingWhenDone() {
  // Stop the feed-grass calls when the bag is empty or the pen being fed is full. invokeBasladi
  // stays set, so feeding does not restart before the farmer leaves the area.
  if (!(GameData::Otsayisi > 0.0f)) {
    cancelInvoke("gidecekOtSpawn");
    cancelInvoke("gidecekOtSpawn1");
  }
  for (const Pen& pen : kPens) {
    if (GameData::Otsayisi > 0.0f && hangiFeed == pen.number && pen.feed <= 0) {
      cancelInvoke("gidecekOtSpawn");
      cancelInvoke("gidecekOtSpawn1");
    }
  }
}

void PlayerController::openWayOutAtHundredSold() {
  if (GameData::Satilansut >= GameData::kMilkToLeave) {
    GameObject& area = required(*this, nextLevelArea, "nextLevelArea");
    otlak::requiredComponent<otlak::BoxCollider>(*this, area, "nextLevelArea").setEnabled(true);
    area.setActive(true);
  }
}

bool PlayerController::pointerOnButton() {
  // An interface button under the pointer freezes steering until the pointer is over nothing.
  const otlak::Input& in = input();
  if (otlak::Button* hit = otlak::Canvas::buttonAt(scene(), in.pointerPosition())) {
    if (hit->gameObject().compareTag("Button")) {
      buttonaDegiyor = true;
      return true;
    }
    if (buttonaDegiyor) return true;
  } else {
    buttonaDegiyor = false;
  }
  return false;
}

// The running bool, the drag's edge test and the finger's release; true while a drag may steer.
bool PlayerController::followPointer() {
  const otlak::Input& in = input();
  const Vec2 p1 = in.pointerPosition();
  const Vec2 p2 = in.pointerPosition();

  otlak::requiredComponent<otlak::Animator>(*this, gameObject()).setBool("kosacakmi", kosuyorMu);

  // Edge test: both axes against the screen width, as the game always did.
  const float w = static_cast<float>(in.screen().width);
  if (p1.x < kEdgeFraction * w || p1.x > w - kEdgeFraction * w) cameraDragging = true;
  if (p2.y < kEdgeFraction * w || p2.y > w - kEdgeFraction * w) cameraDragging = true;

  if (in.primaryReleased()) kosuyorMu = false;
  if (!in.primaryHeld()) kosuyorMu = false;

  return cameraDragging;
}

// A press sets the drag's origin; a held finger runs and turns the farmer; otherwise he stops.
void PlayerController::steer() {
  const otlak::Input& in = input();
  if (in.primaryPressed()) {
    dragOrigin = Vec3(in.pointerPosition(), 0.0f);
    return;
  }

  auto* body = &otlak::requiredComponent<otlak::Rigidbody>(*this, gameObject());

  if (in.primaryHeld()) {
    otlak::Camera* cam = otlak::Camera::main(scene());
    if (!cam)
      throw std::runtime_error(
          "no main camera (an active object tagged \"MainCamera\" with a Camera)");
    const Vec3 va = cam->screenToViewportPoint(Vec3(in.pointerPosition(), 0.0f) - dragOrigin);
    const Vec3 a(va.x * dragSpeed, 0.0f, 0.0f);
    const Vec3 vb = cam->screenToViewportPoint(Vec3(in.pointerPosition(), 0.0f) - dragOrigin);
    const Vec3 b(0.0f, 0.0f, vb.y * dragSpeed);
    const Vec3 dir = a + b;
    const float len = glm::length(dir);
    body->setVelocity(len > 1e-5f ? dir / len * kRunSpeed : Vec3(0.0f));
    if (glm::dot(a, a) >= 1e-10f) {
      const Quat target = otlak::lookRotation(Vec3(a.x, 0.0f, b.z), Vec3(0.0f, 1.0f, 0.0f));
      transform().setRotation(
          rotateTowards(transform().rotation(), target, rotationSpeed * deltaTime()));
      kosuyorMu = true;
    }
    return;
  }

  body->setVelocity(Vec3(0.0f));
  kosuyorMu = false;
}

// ---- after every frame: footsteps ----

void PlayerController::lateUpdate() {
  if (!kosuyorMu) {
    stepTimer_ = 0.0f;  // the first step sounds as the farmer sets off
    return;
  }
  stepTimer_ -= deltaTime();
  if (stepTimer_ > 0.0f) return;
  stepTimer_ += kStepInterval;
  if (stepTimer_ <= 0.0f) stepTimer_ = kStepInterval;
  engine().audio().play("step", transform().position());
}

// ---- zones ----

void PlayerController::onTriggerStay(otlak::Collider& other) {
  const GameObject& zone = other.gameObject();
  for (const Pen& pen : kPens) {
    if (!zone.compareTag(pen.zoneTag)) continue;
    // One bag unit per physics step while standing still with grass and the pen not full.
    if (GameData::Otsayisi > 0.0f && !kosuyorMu && pen.feed >= 1) {
      hangiFeed = pen.number;
      if (!invokeBasladi) {
        invokeRepeating("gidecekOtSpawn", 0.1f, 0.9f);
        invokeRepeating("gidecekOtSpawn1", 0.3f, 0.9f);
        invokeBasladi = true;
      }
      GameData::Otsayisi = GameData::Otsayisi - 1;
      pen.feed = pen.feed - 1;
    }
    // Milk pickup; the feed counter is read again so a pen filled just now counts. With no milk
    // the timer keeps growing, so a bottle comes on the first step after milk arrives.
    if (!kosuyorMu && pen.feed <= 0) {
      timer = timer + deltaTime();
      if (timer >= kPickupInterval) {
        sutKolisi = otlak::ObjectRef(scene().find(pen.milkBoxPath));
        if (pen.milk >= 1) {
          if (!sutKolisi)
            throw std::runtime_error(std::string("no milk box at ") + pen.milkBoxPath);
          spawnMilk(sutKolisi->transform().position());
          timer = 0.0f;
          GameData::Sutsayisi = GameData::Sutsayisi + 1;
          pen.milk = pen.milk - 1;
          engine().audio().play("milk", transform().position());
        }
      }
    }
  }

  if (zone.compareTag("UpgradeArea") && !kosuyorMu && !upgradeAcik) {
    upgradeAcik = true;
    required(*this, upgradePage, "upgradePage").setActive(true);
    required(*this, slider, "slider").setActive(false);
  }

  if (zone.compareTag("SellArea") && !kosuyorMu) {
    timer = timer + deltaTime();
    if (timer >= kPickupInterval && GameData::Sutsayisi > 0.0f) {
      hangiFeed = 5;
      spawnMilk(transform().position());
      timer = 0.0f;
      GameData::Satilansut = satAdd(GameData::Satilansut, 1);
      GameData::Sutsayisi = GameData::Sutsayisi - 1;
      GameData::Money = satAdd(GameData::Money, kMoneyPerBottle);
      GameData::Levelmoney = satAdd(GameData::Levelmoney, kMoneyPerBottle);
      engine().audio().play("coin", transform().position());
      engine().haptics().pulse(Buzz::kSaleMs);
    }
  }
}

void PlayerController::onTriggerExit(otlak::Collider& other) {
  const GameObject& zone = other.gameObject();
  if (zone.compareTag("UpgradeArea")) {
    required(*this, slider, "slider").setActive(true);
    upgradeAcik = false;
    required(*this, upgradePage, "upgradePage").setActive(false);
  }
  for (const Pen& pen : kPens) {
    if (!zone.compareTag(pen.zoneTag)) continue;
    timer = 0.0f;
    hangiFeed = 0;
    cancelInvoke("gidecekOtSpawn");
    cancelInvoke("gidecekOtSpawn1");
    invokeBasladi = false;
  }
  // Bottles already flying keep going to the sell car until sellexit runs.
  if (zone.compareTag("SellArea")) invoke("sellexit", 2.5f);
}

void PlayerController::onTriggerEnter(otlak::Collider& other) {
  const GameObject& zone = other.gameObject();
  if (zone.compareTag("NextArea")) levelChange(1, 2, "level2");
  if (zone.compareTag("NextArea2")) levelChange(2, 1, "level1");
}

// The per-level reset (the values marked Reset or Feed in GameData's table). The load is only
// requested here (it happens at the start of the next frame), so the reset below always runs; the
// store is committed at once so a crash right after the switch still boots into the new level
// with the reset values.
void PlayerController::levelChange(int fromLevel, int toLevel, const char* levelName) {
  levelGecteMi = true;
  if (GameData::Level == fromLevel) {
    SahneScripts::gerekliYem = GameData::kMilkCapacity;
    GameData::Level = toLevel;
    engine().loadLevel(levelName);
  }
  SahneScripts::taskPageAcikMi = false;
  GameData::resetForLevelChange(SahneScripts::gerekliYem);
  engine().settings().commit();
}

// ---- called by name ----

void PlayerController::gidecekOtSpawn() { launchPieces(0, 1, gidecekOtSpawnOldu); }

void PlayerController::gidecekOtSpawn1() { launchPieces(3, 2, gidecekOtSpawnOldu1); }

// Clones the pair once per level, afterwards only moves, re-aims and reactivates its visible
// pieces.
void PlayerController::launchPieces(int first, int second, bool& cloned) {
  if (gidecekOtlar.size() < 4)
    throw std::runtime_error("PlayerController.gidecekOtlar needs four slots, has " +
                             std::to_string(gidecekOtlar.size()));
  auto launchPoint = [this] { return transform().position() + kPieceLaunchOffset; };
  auto piece = [this](int slot) -> GameObject& {
    GameObject* holder = gidecekOtlar[static_cast<std::size_t>(slot)].get();
    if (!holder)
      throw std::runtime_error("feed-grass slot " + std::to_string(slot) +
                               " is empty or destroyed");
    return otlak::requiredChild(*this, *holder, 0);
  };
  if (cloned) {
    piece(first).transform().setPosition(launchPoint());
    piece(second).transform().setPosition(launchPoint());
    piece(second).setActive(true);
    piece(first).setActive(true);
  } else {
    gidecekOtlar[static_cast<std::size_t>(first)] =
        scene().instantiate(gidecekOt, launchPoint(), otlak::kIdentityRotation).ref();
    gidecekOtlar[static_cast<std::size_t>(second)] =
        scene().instantiate(gidecekOt, launchPoint(), otlak::kIdentityRotation).ref();
    cloned = true;
  }
  const int r1 = random().range(14, 60);
  const int r2 = random().range(14, 60);
  piece(first).transform().setLocalEulerAngles(Vec3(0.0f, static_cast<float>(r1), 0.0f));
  piece(second).transform().setLocalEulerAngles(Vec3(0.0f, static_cast<float>(r2), 0.0f));
}

void PlayerController::upgradeXButton() {
  required(*this, slider, "slider").setActive(true);
  required(*this, upgradePage, "upgradePage").setActive(false);
  upgradeAcik = true;
}

void PlayerController::sellexit() { hangiFeed = 0; }

void PlayerController::spawnMilk(const Vec3& position) {
  KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Spawn("Milk", position,
                                                                     kBottleRotation);
}
