/*
 * Advances animators and particle effects in creation order, and loads animator controllers by
 * name. Components join and leave through add and remove, and the lists hold handles, so update
 * can drop those whose component is gone. Both loaded controllers and failures are remembered
 * until clearCache, so a broken file is read once.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/level/JsonFile.h"
#include "engine/level/LevelError.h"

namespace otlak {

namespace {
// Keeps the list in creation order (awake order can differ, e.g. for objects switched on late),
// so runs replay identically.
template <class T>
void addSorted(std::vector<Ref<T>>& list, T& item) {
  for (const Ref<T>& r : list)
    if (r.get() == &item) return;
  auto at = list.end();
  // Walks back from the end: inserting order 5 into 1, 4, 7 passes 7, stops at 4 and gives 1, 4,
  // 5, 7.
  while (at != list.begin()) {
    const T* prev = std::prev(at)->get();
    if (!prev || prev->creationOrder() < item.creationOrder()) break;
    --at;
  }
  list.insert(at, Ref<T>(&item));
}

// The live components of a list, dropping handles of destroyed ones.
template <class T>
std::vector<T*> live(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
  // A separate vector, so components joining or leaving during the update do not disturb the
  // caller's loop.
  std::vector<T*> out;
  out.reserve(list.size());
  for (const Ref<T>& r : list) out.push_back(r.get());
  return out;
}
}  // namespace

AnimationSystem::AnimationSystem(Engine& engine) : engine_(&engine) {}
AnimationSystem::~AnimationSystem() = default;

void AnimationSystem::update(float dt) {
  // Also stops NaN, and a timeScale of 0.
  if (!(dt > 0.0f)) return;
  for (Animator* a : live(animators_))
    if (a->isActiveAndEnabled() && !a->gameObject().isDestroyed()) a->advance(dt);
  // Unlike animators, effects are not checked for being enabled: an active object is enough.
  for (ParticleEffect* e : live(effects_))
    if (e->gameObject().activeInHierarchy()) e->simulate(dt);
}

std::shared_ptr<const AnimatorController> AnimationSystem::controller(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  if (auto it = failed_.find(name); it != failed_.end()) std::rethrow_exception(it->second.error);
  try {
    if (!Engine::validLevelName(name))
      throw LevelError(name, "", "a controller name may only hold letters, digits, '_' and '-'");
    const auto path = engine_->assetsDir() / "animators" / (name + ".json");
    const nlohmann::json j = readJsonFile(path, "animator controller");
    auto c = std::make_shared<AnimatorController>(AnimatorController::parse(j, path.string()));
    c->name = name;
    cache_[name] = c;
    return c;
  } catch (...) {
    // Bad names, read errors and parse errors are all kept, and later calls rethrow the same
    // exception.
    failed_[name].error = std::current_exception();
    throw;
  }
}

bool AnimationSystem::firstReportOf(const std::string& name) {
  auto it = failed_.find(name);
  if (it == failed_.end()) return true;
  // exchange returns the old flag while setting it, so a failed name gives true once, then false
  // until clearCache.
  return !std::exchange(it->second.reported, true);
}

void AnimationSystem::clearCache() {
  // Controllers still in use survive this through their shared_ptr.
  cache_.clear();
  failed_.clear();
}

void AnimationSystem::add(Animator& animator) { addSorted(animators_, animator); }
void AnimationSystem::remove(Animator& animator) {
  std::erase_if(animators_, [&](const Ref<Animator>& r) { return !r || r.get() == &animator; });
}
void AnimationSystem::add(ParticleEffect& effect) { addSorted(effects_, effect); }
void AnimationSystem::remove(ParticleEffect& effect) {
  std::erase_if(effects_, [&](const Ref<ParticleEffect>& r) { return !r || r.get() == &effect; });
}

}  // namespace otlak
