// Physics step cost: a farm-sized scene with 300 static trigger zones, 60 moving triggers on
// bodies (30 steered like the farmer, with a solid box and a child sensor; 30 kinematic probes
// moved by code) and 400 dynamic boxes bouncing on a ground. One iteration = one fixed step:
// sync, the Bullet step, write-back, trigger overlaps and the dispatch of their events.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using otlak::GameObject;
using otlak::Vec3;

class EventCounter : public otlak::Behaviour {
 public:
  long long count = 0;
  void onTriggerEnter(otlak::Collider&) override { ++count; }
  void onTriggerStay(otlak::Collider&) override { ++count; }
  void onTriggerExit(otlak::Collider&) override { ++count; }
};

struct Farm {
  otlak::Engine engine;
  std::vector<otlak::Rigidbody*> walkers;  // steered by velocity
  std::vector<GameObject*> probes;         // kinematic, placed by code
  std::vector<otlak::Rigidbody*> boxes;
  std::vector<EventCounter*> counters;
  int stepIndex = 0;
  bool keepBouncing = true;

  static otlak::EngineDef quiet() {
    otlak::EngineDef d;
    d.echoLog = false;
    return d;
  }

  Farm() : engine(quiet()) {
    otlak::Scene& s = engine.scene();
    GameObject& ground = s.createObject("ground");
    ground.transform().setPosition(Vec3(0, -0.5f, 0));
    ground.addComponent<otlak::BoxCollider>().size = Vec3(200, 1, 200);

    // Zones and tufts: a 20 x 15 grid of static triggers, boxes and spheres.
    for (int i = 0; i < 300; ++i) {
      GameObject& z = s.createObject("zone" + std::to_string(i));
      z.transform().setPosition(Vec3(-60 + (i % 20) * 6.0f, 0.5f, -45 + (i / 20) * 6.0f));
      if (i % 2) {
        auto& b = z.addComponent<otlak::BoxCollider>();
        b.size = Vec3(2.5f, 1, 2.5f);
        b.isTrigger = true;
      } else {
        auto& sp = z.addComponent<otlak::SphereCollider>();
        sp.radius = 1.2f;
        sp.isTrigger = true;
      }
      counters.push_back(&z.addComponent<EventCounter>());
    }
    // Farmers: a dynamic body, a solid box, a trigger sensor in front.
    for (int i = 0; i < 30; ++i) {
      GameObject& f = s.createObject("walker" + std::to_string(i));
      f.transform().setPosition(Vec3(-55 + (i % 10) * 12.0f, 1, -40 + (i / 10) * 30.0f));
      auto& rb = f.addComponent<otlak::Rigidbody>();
      rb.freezeRotation = true;
      f.addComponent<otlak::BoxCollider>().size = Vec3(1, 2, 1);
      GameObject& sensor = s.createObject("sensor", &f);
      sensor.transform().setLocalPosition(Vec3(0, 0, 1.5f));
      auto& t = sensor.addComponent<otlak::BoxCollider>();
      t.size = Vec3(1.5f, 2, 1.5f);
      t.isTrigger = true;
      counters.push_back(&sensor.addComponent<EventCounter>());
      walkers.push_back(&rb);
    }
    // Kinematic probes (tools, thrown pieces turned kinematic) moved by code.
    for (int i = 0; i < 30; ++i) {
      GameObject& p = s.createObject("probe" + std::to_string(i));
      p.transform().setPosition(Vec3(-50 + i * 3.5f, 0.5f, 0));
      auto& rb = p.addComponent<otlak::Rigidbody>();
      rb.setKinematic(true);
      auto& sp = p.addComponent<otlak::SphereCollider>();
      sp.radius = 0.6f;
      sp.isTrigger = true;
      counters.push_back(&p.addComponent<EventCounter>());
      probes.push_back(&p);
    }
    // Loose pieces: boxes dropped over the whole field.
    for (int i = 0; i < 400; ++i) {
      GameObject& b = s.createObject("piece" + std::to_string(i));
      b.transform().setPosition(
          Vec3(-60 + (i % 25) * 5.0f + 0.7f, 2.0f + (i % 7), -48 + (i / 25) * 6.0f + 0.4f));
      auto& rb = b.addComponent<otlak::Rigidbody>();
      rb.mass = 0.2f;
      auto& box = b.addComponent<otlak::BoxCollider>();
      box.size = Vec3(0.5f);
      box.restitution = 0.6f;
      boxes.push_back(&rb);
    }
    for (int i = 0; i < 60; ++i) step();  // everything has landed once and is bouncing
  }

  // What the game does between steps, then one fixed step.
  void step() {
    const float t = static_cast<float>(stepIndex++) * 0.02f;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      const float a = t * 0.8f + static_cast<float>(i);
      walkers[i]->setVelocity(Vec3(std::cos(a), 0, std::sin(a)) * 8.0f);
    }
    for (std::size_t i = 0; i < probes.size(); ++i)
      probes[i]->transform().setPosition(Vec3(-50 + static_cast<float>(i) * 3.5f, 0.5f,
                                              40.0f * std::sin(t * 0.5f + static_cast<float>(i))));
    if (keepBouncing) {
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        otlak::Rigidbody& rb = *boxes[i];
        if (rb.transform().position().y < 0.6f && std::abs(rb.velocity().y) < 0.3f)
          rb.setVelocity(Vec3(std::sin(t + static_cast<float>(i)), 6.0f,
                              std::cos(t * 1.3f + static_cast<float>(i))));
      }
    }
    engine.physics().step(0.02f);
  }

  long long events() const {
    long long n = 0;
    for (auto* c : counters) n += c->count;
    return n;
  }
};

void BM_PhysicsStepFarm(benchmark::State& state) {
  Farm farm;
  farm.keepBouncing = state.range(0) != 0;
  if (!farm.keepBouncing)
    for (int i = 0; i < 400; ++i) farm.step();  // let the pieces settle and sleep
  const long long before = farm.events();
  for (auto _ : state) farm.step();
  state.counters["events/step"] = benchmark::Counter(static_cast<double>(farm.events() - before) /
                                                     static_cast<double>(state.iterations()));
  state.counters["overlaps"] = static_cast<double>(farm.engine.physics().overlapCount());
  state.counters["colliders"] = static_cast<double>(farm.engine.physics().colliderCount());
  state.counters["bodies"] = static_cast<double>(farm.engine.physics().bodyCount());
}
// Arg 1: the 400 pieces are kept bouncing (all awake); arg 0: they have come to rest.
BENCHMARK(BM_PhysicsStepFarm)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The cost of pooled pieces: 8 spawned (switched on and placed) and 8 returned per step.
void BM_PhysicsStepWithPoolTraffic(benchmark::State& state) {
  Farm farm;
  std::size_t next = 0;
  for (auto _ : state) {
    for (int k = 0; k < 8; ++k) {
      GameObject& o = farm.boxes[next % farm.boxes.size()]->gameObject();
      o.setActive(false);
      o.setActive(true);  // the pool switches on, then places: spread over the field
      const float x = -60.0f + static_cast<float>((next * 37) % 120);
      const float z = -48.0f + static_cast<float>((next * 53) % 90);
      o.transform().setPosition(Vec3(x, 5, z));
      ++next;
    }
    farm.step();
  }
}
BENCHMARK(BM_PhysicsStepWithPoolTraffic)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
