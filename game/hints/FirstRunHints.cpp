#include "game/hints/FirstRunHints.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/gathering/AgacKod.h"
#include "game/gathering/GrassKod.h"
#include "game/player/PlayerController.h"
#include "game/state/GameData.h"

using otlak::GameObject;
using otlak::Vec2;
using otlak::Vec3;

namespace {

constexpr float kArrowAhead = 16.0f;  // the ground arrow's distance ahead of the farmer
constexpr float kArrived = 24.0f;     // nearer than this the ground arrow gives way to the marker
constexpr float kEdgeMargin = 48.0f;  // canvas units between the edge pointer and the screen edge

int feedLeft() {
  return GameData::penFeed(1) + GameData::penFeed(2) + GameData::penFeed(3) + GameData::penFeed(4);
}

void show(const otlak::ObjectRef& r, bool on) {
  if (GameObject* o = r.get(); o && o->activeSelf() != on) o->setActive(on);
}

// The eight arrows of the font, by the direction's angle on screen (0 = right, counter-clockwise).
const char* glyphFor(float radians) {
  static const char* kGlyphs[8] = {"\u2192", "\u2197", "\u2191", "\u2196",
                                   "\u2190", "\u2199", "\u2193", "\u2198"};
  const float turn = radians / (2.0f * 3.14159265f);
  const int i = static_cast<int>(std::floor(turn * 8.0f + 0.5f));
  return kGlyphs[((i % 8) + 8) % 8];
}

// The rectangles of the canvas's standing widgets (the counters, the toggles, the pens' row) in
// screen pixels: not the pages that open over them, the floating hints or the fit panel.
std::vector<otlak::Rect> standingRects(const otlak::Canvas& canvas, const otlak::Screen& screen) {
  const auto among = [](const std::vector<std::string>& names, const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  std::vector<otlak::Rect> out;
  for (const otlak::Transform* c : canvas.gameObject().transform().children()) {
    const GameObject& o = c->gameObject();
    const std::string& n = o.name();
    if (!o.activeSelf() || among(canvas.overlays, n) || among(canvas.floating, n) ||
        n == canvas.noFitPanel)
      continue;
    out.push_back(canvas.rectOf(o, screen));
  }
  return out;
}

// How far along `d` from `from` the ray may go, at most `k` (in multiples of `d`), before a box of
// `half` round its point touches one of `keepClear`; rectangles already holding `from` do not
// stop it.
float clearReach(const std::vector<otlak::Rect>& keepClear, Vec2 from, Vec2 d, float k, Vec2 half) {
  for (const otlak::Rect& r : keepClear) {
    const Vec2 lo = r.min() - half, hi = r.max() + half;
    if (from.x > lo.x && from.x < hi.x && from.y > lo.y && from.y < hi.y) continue;
    float t0 = 0.0f, t1 = k;
    bool hit = true;
    for (int i = 0; i < 2 && hit; ++i) {
      if (std::fabs(d[i]) < 1e-6f) {
        hit = from[i] > lo[i] && from[i] < hi[i];
        continue;
      }
      float ta = (lo[i] - from[i]) / d[i], tb = (hi[i] - from[i]) / d[i];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      hit = t0 < t1;
    }
    if (hit) k = std::min(k, t0);
  }
  return k;
}

}  // namespace

const char* FirstRunHints::nameOf(Step s) {
  static const char* kNames[kSteps] = {"drag", "gather", "feed",   "collect",
                                       "sell", "shop",   "way out"};
  return kNames[s];
}

const char* FirstRunHints::keyOf(Step s) {
  static const char* kKeys[kSteps] = {"HintDrag", "HintGather", "HintFeed",  "HintCollect",
                                      "HintSell", "HintShop",   "HintWayOut"};
  return kKeys[s];
}

void FirstRunHints::start() {
  for (const auto& r : {hand, edge, arrow, marker}) show(r, false);
  if (!engine().overlaysShown()) return;
  for (int s = 0; s < kSteps; ++s)
    retired_[s] = engine().settings().getSwitch(keyOf(static_cast<Step>(s)), false);
}

void FirstRunHints::retire(Step s) {
  if (retired_[s]) return;
  retired_[s] = true;
  engine().settings().setInt(keyOf(s), 1);
  log().info(std::string("hint retired: ") + nameOf(s));
}

// What the player did since the last frame; the first frame only takes the values in.
void FirstRunHints::observe() {
  const float bag = GameData::Otsayisi.value(), carried = GameData::Sutsayisi.value();
  const int feed = feedLeft(), sold = GameData::Satilansut.value();
  const int capacity = GameData::Cantalimit.value(), power = GameData::Tirpanpower.value();
  if (PlayerController::kosuyorMu) retire(Drag);
  if (PlayerController::levelGecteMi) retire(WayOut);
  if (primed_) {
    if (bag > lastBag_) retire(Gather);
    if (feed < lastFeed_) retire(Feed);
    if (carried > lastCarried_) retire(Collect);
    if (sold > lastSold_) retire(Sell);
    if (capacity > lastCapacity_ || power > lastPower_) retire(Shop);
  }
  primed_ = true;
  lastBag_ = bag, lastCarried_ = carried, lastFeed_ = feed, lastSold_ = sold;
  lastCapacity_ = capacity, lastPower_ = power;
}

// The first hint still to learn whose moment has come, and where it points; -1 if none.
int FirstRunHints::due(Vec3& target) const {
  if (!retired_[Drag]) return Drag;
  const GameObject* farmer = scene().find("/farmer");
  if (!farmer) return -1;
  const Vec3 here = farmer->transform().position();
  auto at = [&](const char* path, Vec3& out) {
    const GameObject* o = scene().find(path);
    if (!o || !o->activeInHierarchy()) return false;
    out = o->transform().position();
    return true;
  };
  const GameObject* way = scene().find("/nextArea");
  if (!retired_[WayOut] && way && way->activeInHierarchy() && at("/nextArea", target))
    return WayOut;
  if (!retired_[Sell] && GameData::Sutsayisi.value() >= 1.0f && at("/sellArea", target))
    return Sell;
  if (!retired_[Collect])
    for (int p = 1; p <= 4; ++p)
      if (GameData::penFeed(p) <= 0 && GameData::penMilk(p) >= 1 &&
          at(("/pen" + std::to_string(p) + "/feedArea").c_str(), target))
        return Collect;
  if (!retired_[Shop] && GameData::Money.value() >= GameData::Cantafiyat.value() &&
      at("/upgradeArea", target))
    return Shop;
  if (!retired_[Feed] && GameData::Otsayisi.value() >= 1.0f)
    for (int p = 1; p <= 4; ++p)
      if (GameData::penFeed(p) > 0 &&
          at(("/pen" + std::to_string(p) + "/feedArea").c_str(), target))
        return Feed;
  if (!retired_[Gather] && GameData::Otsayisi.value() < 1.0f) {
    float best = 1e30f;
    auto consider = [&](const GameObject& o) {
      const Vec3 p = o.transform().position();
      const float d = glm::distance(Vec2(p.x, p.z), Vec2(here.x, here.z));
      if (d < best) best = d, target = p;
    };
    for (const GrassKod* g : scene().findObjectsOfType<GrassKod>()) consider(g->gameObject());
    for (const AgacKod* a : scene().findObjectsOfType<AgacKod>()) consider(a->gameObject());
    if (best < 1e30f) return Gather;
  }
  return -1;
}

void FirstRunHints::update() {
  if (!engine().overlaysShown()) return;
  observe();
  Vec3 target(0.0f);
  const int step = due(target);
  if (step != shown_) {
    shown_ = step;
    if (step >= 0) log().info(std::string("hint: ") + nameOf(static_cast<Step>(step)));
  }
  place(step, target);
}

void FirstRunHints::place(int step, Vec3 target) {
  const float t = time();
  show(hand, step == Drag);
  if (step == Drag) {
    // The finger slides out and back, like a drag on the screen.
    if (GameObject* f = finger.get())
      if (auto* rt = f->getComponent<otlak::RectTransform>())
        rt->offset.x = 110.0f * std::sin(t * 2.4f);
  }
  const bool pointing = step > Drag;
  const GameObject* farmer = scene().find("/farmer");
  if (!pointing || !farmer) {
    show(arrow, false), show(marker, false), show(edge, false);
    return;
  }
  const Vec3 here = farmer->transform().position();
  Vec3 to = target - here;
  to.y = 0.0f;
  const float dist = glm::length(to);
  show(marker, true);
  if (GameObject* m = marker.get())
    m->transform().setPosition(target + Vec3(0.0f, 16.0f + 2.5f * std::sin(t * 3.0f), 0.0f));
  show(arrow, dist > kArrived);
  if (GameObject* a = arrow.get(); a && dist > kArrived) {
    const Vec3 dir = to / dist;
    a->transform().setPosition(Vec3(here.x, 0.0f, here.z) +
                               dir * (kArrowAhead + 1.5f * std::sin(t * 4.0f)));
    a->transform().setEulerAngles(Vec3(0.0f, glm::degrees(std::atan2(dir.x, dir.z)), 0.0f));
  }
  // Off screen: a pointer at the edge, on the line from the screen's middle towards the target.
  bool offScreen = false;
  const otlak::Camera* cam = otlak::Camera::main(scene());
  GameObject* e = edge.get();
  const otlak::Canvas* canvas = e ? e->getComponentInParent<otlak::Canvas>() : nullptr;
  if (cam && e && canvas) {
    const otlak::Screen screen = input().screen();
    const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
    Vec3 p = cam->worldToScreenPoint(target);
    offScreen = p.z <= 0.0f || p.x < 0.0f || p.x > W || p.y < 0.0f || p.y > H;
    if (offScreen) {
      Vec2 d(p.x - W * 0.5f, p.y - H * 0.5f);
      if (p.z <= 0.0f) d = -d;  // behind the camera the projection flips
      if (glm::length(d) < 1e-3f) d = Vec2(0.0f, -1.0f);
      const float s = canvas->scaleFactor(screen);
      const float m = kEdgeMargin * s;
      const Vec2 middle(W * 0.5f, H * 0.5f);
      float k = std::min((W * 0.5f - m) / std::max(std::fabs(d.x), 1e-3f),
                         (H * 0.5f - m) / std::max(std::fabs(d.y), 1e-3f));
      auto* rt = e->getComponent<otlak::RectTransform>();
      // Short of the counters and buttons, so it never hides one (a toggle's label, a pen's).
      if (rt)
        k = clearReach(standingRects(*canvas, screen), middle, d, k,
                       0.5f * rt->size * s + Vec2(otlak::Canvas::kGap));
      const Vec2 at = middle + d * k;
      if (rt) {
        rt->anchorMin = rt->anchorMax = Vec2(0.0f, 0.0f);
        rt->offset = at / s;
      }
      if (GameObject* g = edgeGlyph.get())
        if (auto* text = g->getComponent<otlak::Text>())
          text->setText(glyphFor(std::atan2(d.y, d.x)));
    }
  }
  show(edge, offScreen);
}
