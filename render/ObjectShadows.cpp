/*
 * Reduces the mesh parts of each owner to one joint world box, lays a ground ellipse under it, and
 * lowers the alpha of parts that block the sight line. The ids from ownerOf must already be in
 * MeshInstance::owner; 0 opts a mesh out of both passes. build reads the alphas as collected and
 * fadeOccluders then changes them, so build goes first if a fading object is to keep its full
 * shadow. Only owners_ and fades_ carry meaning from one call to the next.
 */
#include "render/ObjectShadows.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace otlak::render {

namespace {

constexpr float kMinHeight = 1.0f;  // flatter objects (ground, markings) cast nothing
// Longer ones are fences, pens, buildings: no blob suits them
constexpr float kMaxHalfExtent = 20.0f;
constexpr float kShadowFade = 8.0f;  // height over the ground at which an object's blob is gone
constexpr float kStrength = 0.45f;
constexpr float kFadeAbove = 3.0f;   // parts starting lower than this never fade (fences, pens)
constexpr float kFadeMargin = 1.0f;  // the sight line is this thick

// Index in the high half, generation in the low: index 2, generation 1 gives 0x200000001.
std::uint64_t idOf(const GameObject& o) {
  const Handle h = o.handle();
  return (static_cast<std::uint64_t>(h.index) << 32) | h.generation;  // generation is never 0
}

bool standsAlone(const GameObject& o) {
  return o.getComponent<Rigidbody>() || o.getComponent<Collider>() || o.getComponent<Animator>();
}

// World box of a unit mesh under `model`.
void boundsOf(const Mat4& model, Vec3& lo, Vec3& hi) {
  const Vec3 c(model[3]);
  // Summing the absolute axis columns gives the half extents of the turned cube: a unit box turned
  // 45 degrees about y reaches 0.707 in x and z, not 0.5.
  const Vec3 h =
      0.5f * (glm::abs(Vec3(model[0])) + glm::abs(Vec3(model[1])) + glm::abs(Vec3(model[2])));
  lo = c - h;
  hi = c + h;
}

// Does the segment a->b pass through the box? (slab test)
bool segmentHits(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi) {
  const Vec3 d = b - a;
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // Nearly parallel to this slab: dividing by d would blow up, so the start point alone decides.
    if (std::fabs(d[i]) < 1e-6f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    // From y = 10 to 0 through a box at 4..6 this gives 0.6 and 0.4, swapped so that entry comes
    // before exit.
    float ta = (lo[i] - a[i]) / d[i], tb = (hi[i] - a[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

std::uint64_t ObjectShadows::ownerOf(const GameObject& part) {
  const std::uint64_t key = idOf(part);
  if (auto it = owners_.find(key); it != owners_.end()) return it->second;
  // Dropped entries are simply worked out again by the walk below.
  if (owners_.size() > 65536) owners_.clear();  // levels come and go; never let it grow without end
  const GameObject* owner = nullptr;
  for (const Transform* t = &part.transform(); t; t = t->parent())
    if (standsAlone(t->gameObject())) {
      owner = &t->gameObject();
      break;
    }
  // Falls back to the direct parent, not the root; a part without a parent owns itself.
  if (!owner) owner = part.transform().parent() ? &part.transform().parent()->gameObject() : &part;
  const std::uint64_t id = idOf(*owner);
  owners_.emplace(key, id);
  return id;
}

void ObjectShadows::build(RenderScene& scene) {
  scene.shadows.clear();
  footprints_.clear();
  order_.clear();
  for (const MeshInstance& m : scene.meshes) {
    if (!m.castsShadow || m.owner == 0 || m.color.w <= 0.0f) continue;
    Vec3 lo, hi;
    boundsOf(m.model, lo, hi);
    auto [it, fresh] = footprints_.try_emplace(m.owner, Footprint{lo, hi, m.color.w});
    if (fresh) {
      order_.push_back(m.owner);
      continue;
    }
    it->second.lo = glm::min(it->second.lo, lo);
    it->second.hi = glm::max(it->second.hi, hi);
    it->second.alpha = std::max(it->second.alpha, m.color.w);
  }
  // Walks order_, not the map, whose iteration order is unspecified: sameFrame compares the blobs
  // position by position.
  for (std::uint64_t id : order_) {
    const Footprint& f = footprints_[id];
    const Vec3 half = 0.5f * (f.hi - f.lo);
    const float above = f.lo.y - scene.groundHeight;
    if (f.hi.y - f.lo.y < kMinHeight || std::max(half.x, half.z) > kMaxHalfExtent) continue;
    if (std::min(half.x, half.z) < 1e-3f || above < -0.5f || above > kShadowFade) continue;
    // The blob widens as the object rises while its strength falls: 2 units up, an opaque object
    // gets 1.188 times its half extents and strength 0.3375.
    const float grow = 1.1f * (1.0f + 0.04f * std::max(0.0f, above));
    ShadowBlob b;
    b.center = Vec3(0.5f * (f.lo.x + f.hi.x), scene.groundHeight, 0.5f * (f.lo.z + f.hi.z));
    b.radius = Vec2(half.x, half.z) * grow;
    b.strength = kStrength * (1.0f - std::max(0.0f, above) / kShadowFade) * std::min(1.0f, f.alpha);
    scene.shadows.push_back(b);
  }
}

void ObjectShadows::fadeOccluders(RenderScene& scene, std::uint64_t keep, Vec3 eye, Vec3 target,
                                  float dt) {
  // Judged per mesh, so a low trunk stays solid while its crown fades. Meshes already at or below
  // kFadedAlpha are left out, as blending towards it would make them more opaque.
  auto fadable = [&](const MeshInstance& m, Vec3& lo, Vec3& hi) {
    if (m.owner == keep || m.owner == 0 || m.color.w <= kFadedAlpha) return false;
    boundsOf(m.model, lo, hi);
    return lo.y - scene.groundHeight >= kFadeAbove;
  };
  hiding_.clear();
  for (const MeshInstance& m : scene.meshes) {
    Vec3 lo, hi;
    if (fadable(m, lo, hi) &&
        segmentHits(eye, target, lo - Vec3(kFadeMargin), hi + Vec3(kFadeMargin)))
      hiding_.push_back(m.owner);
  }
  // At dt = 0.05 a step is 0.2, five calls for a full fade; the 1.0 for a negative dt reaches
  // either end at once.
  const float step = dt < 0.0f ? 1.0f : std::min(dt, 1.0f) / kFadeSeconds;
  // New entries start at 0 and take their first step in the loop below. Duplicate ids in hiding_
  // do no harm.
  for (std::uint64_t id : hiding_) fades_.try_emplace(id, 0.0f);
  for (auto it = fades_.begin(); it != fades_.end();) {
    const bool hides = std::find(hiding_.begin(), hiding_.end(), it->first) != hiding_.end();
    it->second = std::clamp(it->second + (hides ? step : -step), 0.0f, 1.0f);
    it = it->second <= 0.0f ? fades_.erase(it) : std::next(it);
  }
  if (fades_.empty()) return;
  for (MeshInstance& m : scene.meshes) {
    Vec3 lo, hi;
    if (!fadable(m, lo, hi)) continue;
    // Blends from the mesh's present alpha (1.0 at fade 0.5 becomes 0.675), so the meshes must be
    // refilled before the next call or the fade compounds.
    if (auto it = fades_.find(m.owner); it != fades_.end())
      m.color.w += (kFadedAlpha - m.color.w) * it->second;
  }
}

float ObjectShadows::fadeOf(std::uint64_t owner) const {
  const auto it = fades_.find(owner);
  return it == fades_.end() ? 0.0f : it->second;
}

}  // namespace otlak::render
