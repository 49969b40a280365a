/*
 * Keeps a picture of the loaded level that the bots can question cheaply between scans. refresh()
 * walks the scene and stores references to the farmer, zones, buttons and everything that could be
 * gathered; refreshTargets() then narrows those candidates to the active ones and can be called
 * alone. Most other queries follow the stored references to live state, while the feed, sell and
 * upgrade zones and the target list stay as old as their last scan. A new level needs a fresh
 * refresh(), since the references belong to the old one.
 */
#include "app/autoplay/FarmView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/economy/SahneScripts.h"
#include "game/economy/Tasks.h"
#include "game/gathering/AgacKod.h"
#include "game/gathering/OndekiCollider.h"
#include "game/player/PlayerController.h"
#include "game/state/Pens.h"

namespace otlak::autoplay {

namespace {

// A null object gives an invalid zone, which inside() then rejects.
Zone zoneOf(GameObject* obj) {
  Zone z;
  if (!obj) return z;
  z.object = obj->ref();
  z.center = obj->transform().position();
  // Without a box collider the zone is 5 units each way from the pivot. With one, both centre and
  // size come from the box, whose centre may lie off the pivot.
  z.halfSize = Vec3(5.0f);
  if (auto* box = obj->getComponent<BoxCollider>()) {
    z.center = box->worldCenter();
    z.halfSize = box->scaledHalfExtents();
  }
  return z;
}

}  // namespace

void FarmView::refresh() {
  Scene& scene = engine_->scene();
  level_ = engine_->currentLevel();
  farmer_ = ObjectRef(scene.find("/farmer"));
  // Emptied first, so a level without a farmer or sensor doesn't keep the previous one.
  sensor_ = Ref<OndekiCollider>();
  if (GameObject* f = farmer_.get())
    if (Transform* s = f->transform().find("sensor"))
      sensor_ = Ref<OndekiCollider>(s->gameObject().getComponent<OndekiCollider>());
  auto tasks = scene.findObjectsOfType<Tasks>();
  tasks_ = tasks.empty() ? Ref<Tasks>() : Ref<Tasks>(tasks.front());
  upgradePage_ = ObjectRef();
  if (GameObject* f = farmer_.get())
    if (auto* pc = f->getComponent<PlayerController>()) upgradePage_ = pc->upgradePage;

  // Pens are numbered from 1 and the array from 0: pen 1 is stored in feed_[0], where feedArea(1)
  // looks for it.
  for (const Pen& p : kPens) feed_[p.number - 1] = zoneOf(scene.findWithTag(p.zoneTag));
  sell_ = zoneOf(scene.findWithTag("SellArea"));
  upgrade_ = zoneOf(scene.findWithTag("UpgradeArea"));
  next_ = ObjectRef();
  // Kept as an object and not as a zone, because nextArea() must check at each call whether it is
  // switched on.
  if (GameObject* f = farmer_.get())
    if (auto* pc = f->getComponent<PlayerController>()) next_ = pc->nextLevelArea;

  // Everything there is to gather, once: targets only change their active flags afterwards.
  buttons_.clear();
  candidates_.clear();
  for (GameObject* o : scene.allObjects()) {
    // Buttons are collected before the tag tests, whose continue would skip them.
    if (auto* b = o->getComponent<Button>()) buttons_.emplace_back(b);
    Target t;
    t.object = o->ref();
    if (o->compareTag("Agac") || o->compareTag("Short")) {
      auto* box = o->getComponent<BoxCollider>();
      if (!box) continue;
      // Both tags can mark either kind; the AgacKod component is what makes it a tree.
      t.kind = o->getComponent<AgacKod>() ? Target::Kind::Tree : Target::Kind::Tuft;
      t.volume = Ref<Collider>(box);
      const Vec3 h = box->scaledHalfExtents();
      // The longer horizontal side wins: half extents of 2, 5 and 3 give a radius of 3, the height
      // being ignored.
      t.radius = std::max(h.x, h.z);
    } else if (o->compareTag("Havuz")) {
      auto* sphere = o->getComponent<SphereCollider>();
      if (!sphere) continue;
      t.kind = Target::Kind::Pond;
      t.volume = Ref<Collider>(sphere);
      t.radius = sphere->scaledHalfExtents().x;
    } else {
      continue;
    }
    candidates_.push_back(t);
  }
  refreshTargets();
}

void FarmView::refreshTargets() {
  targets_.clear();
  for (const Target& t : candidates_) {
    GameObject* o = t.object.get();
    if (!o || !o->activeInHierarchy()) continue;
    // Works on a copy, so the candidate list stays complete for the next pass.
    Target now = t;
    now.position = o->transform().position();  // short tufts are placed where they are spawned
    now.position.y = 0.0f;
    targets_.push_back(now);
  }
}

Vec3 FarmView::farmerPosition() const {
  GameObject* f = farmer_.get();
  return f ? f->transform().position() : Vec3(0.0f);
}

Vec3 FarmView::farmerForward() const {
  GameObject* f = farmer_.get();
  if (!f) return Vec3(0, 0, 1);
  Vec3 fw = f->transform().forward();
  fw.y = 0.0f;
  const float len = glm::length(fw);
  // A forward vector pointing almost straight up or down has no usable ground direction; +z stands
  // in and avoids dividing by nearly zero.
  return len > 1e-4f ? fw / len : Vec3(0, 0, 1);
}

bool FarmView::working() const {
  const OndekiCollider* s = sensor_.get();
  return s && (s->vuruyorMuValue() || s->vuruyorMuBalikValue());
}

bool FarmView::running() const { return PlayerController::kosuyorMu; }

Zone FarmView::nextArea() const {
  GameObject* n = next_.get();
  if (!n || !n->activeInHierarchy()) return Zone{};
  return zoneOf(n);
}

// A positive margin shrinks the zone: with a half size of 5 and a margin of 1, he must be within 4
// units of the centre on both x and z. Height is ignored.
bool FarmView::inside(const Zone& zone, float margin) const {
  if (!zone.valid()) return false;
  const Vec3 p = farmerPosition();
  return std::abs(p.x - zone.center.x) <= zone.halfSize.x - margin &&
         std::abs(p.z - zone.center.z) <= zone.halfSize.z - margin;
}

// Stricter than refreshTargets(), which checks only the active flag: a listed target whose
// collider is switched off fails here.
bool FarmView::alive(const Target& t) const {
  GameObject* o = t.object.get();
  if (!o || !o->activeInHierarchy()) return false;
  const Collider* v = t.volume.get();
  return v && v->enabled();
}

bool FarmView::taskPageOpen() const { return SahneScripts::taskPageAcikMi; }

bool FarmView::upgradePageOpen() const {
  GameObject* p = upgradePage_.get();
  return p && p->activeInHierarchy();
}

int FarmView::claimableReward() const {
  const Tasks* t = tasks_.get();
  return t ? t->toplamRewardMiktari : 0;
}

// Returns the first visible match, so hidden buttons bound to the same method are passed over.
Button* FarmView::button(const char* method) const {
  for (const Ref<Button>& r : buttons_) {
    Button* b = r.get();
    if (b && b->onClick.method == method && b->isVisible()) return b;
  }
  return nullptr;
}

std::optional<Rect> FarmView::buttonRect(const char* method) const {
  Button* b = button(method);
  if (!b) return std::nullopt;
  return b->screenRect();
}

// False also when no such button is visible; buttonRect() tells the two cases apart.
bool FarmView::buttonInteractable(const char* method) const {
  Button* b = button(method);
  return b && b->interactable;
}

}  // namespace otlak::autoplay
