#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/graphics/ParticleEffect.h"

namespace otlak {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(&engine) {}
AnimationSystem::~AnimationSystem() = default;
void AnimationSystem::update(float) {}
std::shared_ptr<const AnimatorController> AnimationSystem::controller(const std::string&) { return nullptr; }
void AnimationSystem::clearCache() { cache_.clear(); }
void AnimationSystem::add(Animator&) {}
void AnimationSystem::remove(Animator&) {}
void AnimationSystem::add(ParticleEffect&) {}
void AnimationSystem::remove(ParticleEffect&) {}

}  // namespace otlak
