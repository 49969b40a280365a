/*
 * Demonstrates the pool's spawn calls: update() turns the S key into SpawnByType(), which picks
 * the call from the type field, while onGui() draws the instructions. All spawning and despawning
 * goes through pool() with the item "TestCube".
 */
#include "game/pool/ExampleSpawning.h"

#include <stdexcept>

#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Gui.h"
#include "game/pool/KobbelManager.h"

using otlak::Vec3;

namespace {
KobbelPool& pool(otlak::Scene& scene) {
  return KobbelManager::Instance(scene).KobbelPools()["KobbelPool"];
}
}  // namespace

void ExampleSpawning::update() {
  if (input().keyPressed(otlak::Key::S)) SpawnByType();
}

void ExampleSpawning::ExampleSpawn() { pool(scene()).Spawn("TestCube"); }

// Gives back the object this component sits on, not the cube spawned last.
void ExampleSpawning::ExampleDespawn() { pool(scene()).Despawn("TestCube", gameObject()); }

void ExampleSpawning::SpawnByType() {
  // The lower-left fifth of the view, on the z = 0 plane.
  auto spawnPoint = [this] {
    otlak::Camera* cam = otlak::Camera::main(scene());
    if (!cam)
      throw std::runtime_error(
          "no main camera (an active object tagged \"MainCamera\" with a Camera)");
    const Vec3 p = cam->viewportToWorldPoint(Vec3(0.2f, 0.2f, 0.0f));
    // Keeps x and y of the converted point and replaces its depth with 0.
    return Vec3(p.x, p.y, 0.0f);
  };
  const Vec3 rotation(0.0f, 0.0f, 120.0f);
  switch (type) {
    case SpawnType::Nothing:
      pool(scene()).Spawn("TestCube");
      break;
    case SpawnType::Position:
      pool(scene()).Spawn("TestCube", spawnPoint());
      break;
    case SpawnType::Rotation:
      pool(scene()).Spawn("TestCube", spawnPoint(), rotation);
      break;
    case SpawnType::Delayed:
      pool(scene()).DelayedSpawn("TestCube", 5.0f, spawnPoint(), rotation);
      break;
    // Any other value spawns nothing.
    default:
      break;
  }
}

void ExampleSpawning::onGui(otlak::Gui& gui) {
  otlak::GuiStyle style;
  style.fontSize = 40;
  const otlak::Screen& screen = input().screen();
  // The area takes half the screen each way, so 1920 by 1080 gives 960 by 540; each label has its
  // own horizontal group, which puts them on separate rows.
  gui.beginArea(otlak::Rect{0.0f, 0.0f, static_cast<float>(screen.width) / 2.0f,
                            static_cast<float>(screen.height) / 2.0f});
  gui.beginHorizontal();
  gui.label("Welcome To using KobbelPooling!", style);
  gui.endHorizontal();
  gui.beginHorizontal();
  gui.label("Use S to Spawn item!", style);
  gui.endHorizontal();
  gui.endArea();
}
