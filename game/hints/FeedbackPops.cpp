/*
 * Turns changes in the game's counters into short HUD animations. Each frame update compares the
 * counters with those of the frame before, and a rise takes hidden widgets from a pool and adds
 * them to flights_. The same update then ages and moves the flights, and hides and drops those
 * that have run out, which frees their widgets. World points and widget centres are both converted
 * to canvas units, so a flight can run from a 3D object to a HUD icon. The comparison has to come
 * before the old values are overwritten.
 */
#include "game/hints/FeedbackPops.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Concat.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/state/GameData.h"

using otlak::concat;
using otlak::GameObject;
using otlak::Vec2;
using otlak::Vec3;

namespace {

constexpr float kPopLife = 0.9f, kPopRise = 130.0f;  // seconds, canvas units
constexpr float kCoinLife = 0.6f;
constexpr float kPieceLife = 0.45f;
constexpr float kStarLife = 0.55f, kStarReach = 170.0f;
constexpr float kBounce = 0.25f;  // seconds of the counter's bounce
constexpr float kZoneFill = 0.3f,
                kZonePulse = 0.3f;  // a marking's fill alpha, and how much it swells

// Sums the three reward values, so that a rise in one number is enough to notice a claim.
int claimed() {
  return GameData::Odul1alindi.value() + GameData::Odul2alindi.value() +
         GameData::Odul3alindi.value();
}

void setAlpha(GameObject& o, float a) {
  if (auto* t = o.getComponent<otlak::Text>()) t->color.w = a;
  if (auto* i = o.getComponent<otlak::Image>()) i->color.w = a;
}

// Values within 0.05 of a whole number drop the decimal, which hides float drift: 6.0 gives "+6",
// 2.96 gives "+3", 0.2 gives "+0.2".
std::string amount(float v) {
  const float r = std::round(v);
  if (std::fabs(v - r) < 0.05f) return concat("+", std::to_string(static_cast<int>(r)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "+%.1f", static_cast<double>(v));
  return buf;
}

// pulseZones skips a path unless the object has a BoxCollider and a "/fill" child with a
// MeshRenderer.
const char* kZones[] = {"/sellArea",      "/upgradeArea",   "/pen1/feedArea",
                        "/pen2/feedArea", "/pen3/feedArea", "/pen4/feedArea"};

}  // namespace

void FeedbackPops::start() {
  // take regards an active widget as in use, so these have to be hidden before the first flight.
  for (auto* pool : {&pops, &coins, &stars})
    for (const auto& r : *pool)
      if (GameObject* o = r.get()) o->setActive(false);
  // The resting size is read once, before a bounce can alter it; update scales from this value, so
  // the swelling never builds up.
  if (GameObject* t = counterText.get())
    if (auto* text = t->getComponent<otlak::Text>()) counterFont_ = text->fontSize;
}

// Star bursts are not coins either, so the Text component is what tells a label from a star.
int FeedbackPops::livePops() const {
  return static_cast<int>(std::count_if(flights_.begin(), flights_.end(), [](const Flight& f) {
    const GameObject* o = f.widget.get();
    return !f.coin && o && o->getComponent<otlak::Text>();
  }));
}

// Being inactive is what marks a widget as free. The pointer returned points into flights_, so
// fill it in before the next take, whose push_back may move the vector's storage.
FeedbackPops::Flight* FeedbackPops::take(std::vector<otlak::ObjectRef>& pool, bool coin) {
  for (const auto& r : pool) {
    GameObject* o = r.get();
    if (!o || o->activeSelf()) continue;
    o->setActive(true);
    flights_.push_back(Flight{r});
    flights_.back().coin = coin;
    return &flights_.back();
  }
  return nullptr;  // all in flight: this one goes without
}

bool FeedbackPops::worldToCanvas(Vec3 world, Vec2& out) const {
  const otlak::Camera* cam = otlak::Camera::main(scene());
  const GameObject* c = counter.get();
  const otlak::Canvas* canvas = c ? c->getComponentInParent<otlak::Canvas>() : nullptr;
  if (!cam || !canvas) return false;
  const Vec3 p = cam->worldToScreenPoint(world);
  // A point behind the camera still projects to some x and y, so it is refused here. On false, out
  // is left unwritten and must not be used.
  if (p.z <= 0.0f) return false;
  const otlak::Rect area = canvas->pixelRect(input().screen());
  // With the area's corner at 40 px and a scale of 2, a point at 540 px becomes 250 canvas units.
  out = (Vec2(p.x, p.y) - area.min()) / canvas->scaleFactor(input().screen());
  return true;
}

// A HUD widget's centre in the units the flights move in: canvas units from the safe area's corner.
Vec2 FeedbackPops::centreOf(const otlak::ObjectRef& widget) const {
  const GameObject* c = widget.get();
  const otlak::Canvas* canvas = c ? c->getComponentInParent<otlak::Canvas>() : nullptr;
  if (!canvas) return Vec2(0.0f);
  const otlak::Screen& screen = input().screen();
  const otlak::Rect r = canvas->rectOf(*c, screen), area = canvas->pixelRect(screen);
  return (Vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f) - area.min()) /
         canvas->scaleFactor(screen);
}

// A "+N" centred near the edge moves in until its whole rectangle is inside the safe area.
Vec2 FeedbackPops::keptInside(Vec2 centre, const GameObject& pop) const {
  const auto* canvas = pop.getComponentInParent<otlak::Canvas>();
  const auto* rt = pop.getComponent<otlak::RectTransform>();
  if (!canvas || !rt) return centre;
  const otlak::Screen& screen = input().screen();
  const otlak::Rect area = canvas->pixelRect(screen);
  const Vec2 extent = Vec2(area.width, area.height) / canvas->scaleFactor(screen);
  const Vec2 half = 0.5f * rt->size;
  // On a 400-unit axis a label 100 long keeps its centre within 50 to 350. One too long for the
  // area is centred instead, as clamp must not get a lower bound above its upper one.
  for (int a = 0; a < 2; ++a)
    centre[a] = extent[a] > 2.0f * half[a] ? std::clamp(centre[a], half[a], extent[a] - half[a])
                                           : 0.5f * extent[a];
  return centre;
}

void FeedbackPops::popAt(Vec2 at, const std::string& text) {
  Flight* f = take(pops, false);
  if (!f) return;
  f->from = at, f->to = at + Vec2(0.0f, kPopRise), f->life = kPopLife;
  if (auto* t = f->widget->getComponent<otlak::Text>()) t->setText(text);
}

void FeedbackPops::coinFrom(Vec2 at) {
  if (Flight* f = take(coins, true)) f->from = at, f->to = centreOf(counter), f->life = kCoinLife;
}

void FeedbackPops::burstAt(Vec2 at) {
  const int n = static_cast<int>(stars.size());
  for (int i = 0; i < n; ++i) {
    Flight* f = take(stars, false);
    if (!f) return;
    // Spreads the stars evenly round a circle: with eight in the pool they leave 45 degrees apart.
    // If some are still flying, the burst ends early with those it could get.
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(std::max(n, 1));
    f->from = at, f->to = at + Vec2(std::cos(a), std::sin(a)) * kStarReach, f->life = kStarLife;
  }
}

void FeedbackPops::update() {
  if (!engine().overlaysShown()) return;
  const int sold = GameData::Satilansut.value(), money = GameData::Money.value(), done = claimed();
  const int capacity = GameData::Cantalimit.value(), power = GameData::Tirpanpower.value();
  const float caught = GameData::Levelotsayisi.value();
  const float bag = GameData::Otsayisi.value();
  // On the first frame the stored values are still zero, and comparing would show a loaded game's
  // totals as fresh gains.
  if (primed_) {
    const GameObject* car = scene().find("/sellcar");
    const GameObject* farmer = scene().find("/farmer");
    Vec2 at;
    if (sold > lastSold_ && car &&
        worldToCanvas(car->transform().position() + Vec3(0.0f, 14.0f, 0.0f), at)) {
      // Each unit sold shows as 5, so a rise from 10 to 13 pops "+15", with a single coin however
      // many were sold.
      popAt(at, concat("+", std::to_string(5 * (sold - lastSold_))));
      coinFrom(at);
    }
    if (caught > lastCaught_ && farmer &&
        worldToCanvas(farmer->transform().position() + Vec3(0.0f, 12.0f, 0.0f), at))
      popAt(at, amount(caught - lastCaught_));
    if (done > lastClaimed_) {
      const Vec2 c = centreOf(counter);
      // The reward's size is read from the change in money over the same frame: 100 to 150 gives
      // "+50". The max keeps a negative number from being shown.
      popAt(c - Vec2(0.0f, 90.0f), concat("+", std::to_string(std::max(0, money - lastMoney_))));
      burstAt(c);
    }
    // A cut or a chop (the bag's count rising while the farmer works, not a refill from a wipe).
    if (bag > lastBag_ + 1e-4f && farmer &&
        worldToCanvas(farmer->transform().position() + Vec3(0.0f, 6.0f, 0.0f), at))
      if (Flight* f = take(pieces, true))
        f->from = at, f->to = centreOf(bagIcon), f->life = kPieceLife, f->piece = true;
    if ((capacity > lastCapacity_ || power > lastPower_) && farmer &&
        worldToCanvas(farmer->transform().position() + Vec3(0.0f, 8.0f, 0.0f), at))
      burstAt(at);
  }
  primed_ = true;
  // Stored even if no widget was free or the point could not be projected, so a missed event is
  // not replayed later.
  lastSold_ = sold, lastMoney_ = money, lastClaimed_ = done, lastCapacity_ = capacity,
  lastPower_ = power;
  lastCaught_ = caught, lastBag_ = bag;
  showBagFill(bag, static_cast<float>(capacity));

  const float dt = deltaTime();
  for (Flight& f : flights_) {
    f.age += dt;
    GameObject* o = f.widget.get();
    auto* rt = o ? o->getComponent<otlak::RectTransform>() : nullptr;
    // A flight whose widget is gone has still aged above, so it is erased on time like the others.
    if (!rt) continue;
    const float k = std::min(1.0f, f.age / f.life);
    // With both anchors at zero, offset counts from the same corner as the flights' from and to.
    rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    if (f.coin) {
      // Up and over to the counter (or the bag), faster towards the end.
      const float e = k * k;
      // Halfway through, a coin has covered a quarter of the line and is 120 units above it, a
      // piece 60. The sine is zero at both ends, so the arc does not shift the landing point.
      rt->offset = glm::mix(f.from, f.to, e) +
                   Vec2(0.0f, (f.piece ? 60.0f : 120.0f) * std::sin(3.14159f * k));
    } else {
      // The reverse easing, quick first and then slowing: halfway through, three quarters of the
      // way is covered and alpha is still 0.75.
      rt->offset = glm::mix(f.from, f.to, 1.0f - (1.0f - k) * (1.0f - k));
      if (o->getComponent<otlak::Text>()) rt->offset = keptInside(rt->offset, *o);
      setAlpha(*o, 1.0f - k * k);
    }
    if (k >= 1.0f) {
      if (f.coin && !f.piece) bounce_ = kBounce;
      // take does not reset alpha, so it is restored here or the widget's next flight would begin
      // invisible.
      setAlpha(*o, 1.0f);
      o->setActive(false);
    }
  }
  std::erase_if(flights_, [](const Flight& f) { return f.age >= f.life; });

  bounce_ = std::max(0.0f, bounce_ - dt);
  if (GameObject* t = counterText.get())
    if (auto* text = t->getComponent<otlak::Text>()) {
      // The sine is zero at the start and end of the bounce and peaks midway at 1.18, so a font of
      // 50 swells to 59 and returns.
      const float s = 1.0f + 0.18f * std::sin(3.14159f * bounce_ / kBounce);
      text->fontSize = static_cast<int>(std::lround(static_cast<float>(counterFont_) * s));
    }
  pulseZones();
}

// The bar under the bag's count: the part of the next whole unit gathered, so each 0.2 of a hit
// moves it while the count itself still reads the whole units; full when the bag is.
void FeedbackPops::showBagFill(float bag, float capacity) {
  GameObject* o = bagFill.get();
  auto* slider = o ? o->getComponent<otlak::Slider>() : nullptr;
  if (!slider) return;
  // A bag of 3.4 gives 0.4. The small tolerance counts 2.99995 as 3, and the tiny negative part
  // that leaves is raised to zero below, so the bar reads empty and not almost full.
  const float part = bag - std::floor(bag + 1e-4f);
  slider->setValue(capacity > 0.0f && bag >= capacity ? 1.0f : std::max(0.0f, part));
}

// The marking of the zone the farmer stands in breathes; the others rest.
void FeedbackPops::pulseZones() {
  const GameObject* farmer = scene().find("/farmer");
  if (!farmer) return;
  const Vec3 f = farmer->transform().position();
  const float t = time();
  for (const char* path : kZones) {
    GameObject* zone = scene().find(path);
    GameObject* fill = zone ? scene().find(std::string(path) + "/fill") : nullptr;
    const otlak::BoxCollider* box = zone ? zone->getComponent<otlak::BoxCollider>() : nullptr;
    auto* mesh = fill ? fill->getComponent<otlak::MeshRenderer>() : nullptr;
    if (!box || !mesh) continue;
    const Vec3 c = zone->transform().position();
    // Height is ignored and the box is taken as centred on the object and unrotated: at x = 50
    // with a size of 20 it holds 40 to 60, edges included.
    const bool inside =
        std::fabs(f.x - c.x) <= box->size.x * 0.5f && std::fabs(f.z - c.z) <= box->size.z * 0.5f;
    // Swings between 0.3 and 0.6, one breath in about 1.26 s.
    mesh->color.w =
        inside ? kZoneFill + kZonePulse * (0.5f + 0.5f * std::sin(t * 5.0f)) : kZoneFill;
  }
}
