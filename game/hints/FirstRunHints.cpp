#include "game/hints/FirstRunHints.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/BoxCollider.h"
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
#include "game/gathering/HavuzKod.h"
#include "game/gathering/OndekiCollider.h"
#include "game/player/PlayerController.h"
#include "game/state/GameData.h"

using otlak::GameObject;
using otlak::Vec2;
using otlak::Vec3;

namespace {

constexpr float kArrowAhead = 16.0f;  // the ground arrow's distance ahead of the farmer
constexpr float kArrived = 24.0f;     // nearer than this the ground arrow gives way to the marker
constexpr float kEdgeMargin = 48.0f;  // canvas units between the edge pointer and the screen edge

// One sum is enough to notice feeding: whichever pen receives feed, the total falls.
int feedLeft() {
  return GameData::penFeed(1) + GameData::penFeed(2) + GameData::penFeed(3) + GameData::penFeed(4);
}

// Called every frame for each widget, so the state is set only when it changes.
void show(const otlak::ObjectRef& r, bool on) {
  if (GameObject* o = r.get(); o && o->activeSelf() != on) o->setActive(on);
}

// The eight arrows of the font, by the direction's angle on screen (0 = right, counter-clockwise).
const char* glyphFor(float radians) {
  static const char* kGlyphs[8] = {"\u2192", "\u2197", "\u2191", "\u2196",
                                   "\u2190", "\u2199", "\u2193", "\u2198"};
  const float turn = radians / (2.0f * 3.14159265f);
  // Adding 0.5 before the floor rounds to the nearest eighth of a turn. Straight up is 0.25 of a
  // turn, giving 2; straight down is -0.25, giving -2, which the double modulo wraps to 6.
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
  static const char* kNames[kSteps + 1] = {"drag", "gather", "feed",    "collect",
                                           "sell", "shop",   "way out", "nudge"};
  return kNames[s];
}

// These strings are the saved keys: changing one makes players see that hint again. The order must
// follow Step, which is the index here and in nameOf().
const char* FirstRunHints::keyOf(Step s) {
  static const char* kKeys[kSteps] = {"HintDrag", "HintGather", "HintFeed",  "HintCollect",
                                      "HintSell", "HintShop",   "HintWayOut"};
  return kKeys[s];
}

void FirstRunHints::start() {
  for (const auto& r : {hand, edge, arrow, marker}) show(r, false);
  idleSince_ = time();
  if (!engine().overlaysShown()) return;
  for (int s = 0; s < kSteps; ++s)
    retired_[s] = engine().settings().getSwitch(keyOf(static_cast<Step>(s)), false);
}

// The early return makes this cheap to call every frame and keeps the setting and the log line to
// one write per step.
void FirstRunHints::retire(Step s) {
  if (retired_[s]) return;
  retired_[s] = true;
  engine().settings().setInt(keyOf(s), 1);
  log().info(std::string("hint retired: ") + nameOf(s));
}

// What the player did since the last frame; the first frame only takes the values in. Running,
// working or any counter moving keeps the farmer from counting as idle.
void FirstRunHints::observe() {
  const float bag = GameData::Otsayisi.value(), carried = GameData::Sutsayisi.value();
  const int feed = feedLeft(), sold = GameData::Satilansut.value();
  const int capacity = GameData::Cantalimit.value(), power = GameData::Tirpanpower.value();
  int milk = 0;
  for (int p = 1; p <= 4; ++p) milk += GameData::penMilk(p);
  if (PlayerController::kosuyorMu) retire(Drag);
  if (PlayerController::levelGecteMi) retire(WayOut);
  bool busy = PlayerController::kosuyorMu, working = false;
  if (const GameObject* sensor = scene().find("/farmer/sensor"))
    if (const auto* c = sensor->getComponent<OndekiCollider>())
      working = c->vuruyorMuValue() || c->vuruyorMuBalikValue();
  // Starting to work counts; swinging on at something that never pays does not.
  busy = busy || (working && !wasWorking_);
  wasWorking_ = working;
  if (primed_) {
    if (bag > lastBag_) retire(Gather);
    if (feed < lastFeed_) retire(Feed);
    if (carried > lastCarried_) retire(Collect);
    if (sold > lastSold_) retire(Sell);
    if (capacity > lastCapacity_ || power > lastPower_) retire(Shop);
    busy = busy || bag != lastBag_ || carried != lastCarried_ || feed != lastFeed_ ||
           sold != lastSold_ || milk < lastMilk_ || capacity != lastCapacity_;
  }
  if (busy || !primed_) idleSince_ = time();
  primed_ = true;
  lastBag_ = bag, lastCarried_ = carried, lastFeed_ = feed, lastSold_ = sold;
  lastCapacity_ = capacity, lastPower_ = power, lastMilk_ = milk;
}

FirstRunHints::Situation FirstRunHints::situation() const {
  Situation s;
  if (const GameObject* farmer = scene().find("/farmer")) s.farmer = farmer->transform().position();
  s.bag = GameData::Otsayisi.value();
  s.carried = GameData::Sutsayisi.value();
  s.capacity = GameData::Cantalimit.value();
  s.sold = GameData::Satilansut.value();
  s.money = GameData::Money.value();
  s.bagPrice = GameData::Cantafiyat.value();
  s.level = GameData::Level.value();
  s.moneyTask = GameData::Task2mevcut.value();
  const auto at = [this](const std::string& path) -> std::optional<Vec3> {
    const GameObject* o = scene().find(path);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    return o->transform().position();
  };
  for (int p = 1; p <= 4; ++p) {
    const auto i = static_cast<std::size_t>(p - 1);
    s.feed[i] = GameData::penFeed(p);
    s.milk[i] = GameData::penMilk(p);
    s.pens[i] = at("/pen" + std::to_string(p) + "/feedArea");
  }
  s.sell = at("/sellArea");
  s.shop = at("/upgradeArea");
  s.wayOut = at("/nextArea");
  // Only what the farmer can work now: a tuft not yet cut, a tree stage standing, an open pond.
  const auto workable = [](const GameObject& o) {
    const auto* box = o.getComponent<otlak::BoxCollider>();
    return o.activeInHierarchy() && box && box->enabled();
  };
  for (const GrassKod* g : scene().findObjectsOfType<GrassKod>())
    if (workable(g->gameObject()) && !g->kesildiValue())
      s.sources.push_back({Source::Tuft, g->gameObject().transform().position(),
                           g->gameObject().compareTag("Short") ? 0.2f : 0.4f});
  for (const AgacKod* a : scene().findObjectsOfType<AgacKod>())
    if (workable(a->gameObject()))
      s.sources.push_back({Source::Tree, a->gameObject().transform().position(),
                           a->gameObject().name() == "stage1" ? 2.4f : 1.2f});
  for (const HavuzKod* h : scene().findObjectsOfType<HavuzKod>())
    if (!h->depleted() && h->gameObject().activeInHierarchy())
      s.sources.push_back({Source::Pond, h->gameObject().transform().position(),
                           std::max(0.0f, 100.0f - h->targetDepletion()) / 25.0f * 6.0f});
  s.idle = time() - idleSince_;
  s.learned = retired_;
  s.shown = shown_;
  if (shown_ == Gather || shown_ == Nudge) s.shownTarget = shownTarget_;
  return s;
}

namespace {

using Situation = FirstRunHints::Situation;
using Source = FirstRunHints::Source;

constexpr int kMilkBatch = 20;  // a walk to a pen is worth this much milk

float flat(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// The pen to feed: one already started (a half-fed animal gives nothing), else the nearest.
int penToFeed(const Situation& s) {
  int best = -1;
  bool bestStarted = false;
  float bestDist = 1e30f;
  for (std::size_t i = 0; i < 4; ++i) {
    if (s.feed[i] <= 0 || !s.pens[i]) continue;
    const bool started = s.feed[i] < GameData::kMilkCapacity;
    const float d = flat(*s.pens[i], s.farmer);
    if ((started && !bestStarted) || (started == bestStarted && d < bestDist))
      best = static_cast<int>(i), bestStarted = started, bestDist = d;
  }
  return best;
}

// Another pen is worth its hundred units while the fed ones would take more than three minutes
// to make the milk still needed.
bool wantMorePens(const Situation& s, int milkInPens) {
  int fed = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (s.feed[i] > 0 && s.feed[i] < GameData::kMilkCapacity)
      return true;  // finish what was started
    fed += s.feed[i] <= 0;
  }
  const float needed = static_cast<float>(GameData::kMilkToLeave - s.sold - milkInPens) - s.carried;
  return fed == 0 || needed > 60.0f * static_cast<float>(fed);
}

struct Visit {
  float value = 0.0f, seconds = 0.0f;  // units into the bag, time at the source
};

// Working `src` with `room` left in the bag; `tufts` is what a swing there takes with its
// neighbours.
Visit visit(const Source& src, float room, float tufts) {
  if (src.kind == Source::Pond) {
    // Only as many catches as the bag still wants: the first comes 0.8 s in, then one a cycle.
    const float catches = std::min(std::round(src.units / 6.0f), std::ceil(room / 6.0f));
    return {std::min(catches * 6.0f, room), 0.8f + 1.2f * std::max(0.0f, catches - 1.0f)};
  }
  if (src.kind == Source::Tree) return {std::min(src.units, room), 1.6f};
  return {std::min(tufts, room), 1.4f};
}

// The source to go to for `wanted` units in the bag: the best rate of gathering over this source
// and the best one after it, so that a near pond does not lead away from three more.
const Source* bestSource(const Situation& s, float wanted) {
  const float room = std::max(0.2f, wanted - s.bag);
  const std::size_t n = s.sources.size();
  std::vector<float> tufts(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    if (s.sources[i].kind != Source::Tuft) continue;
    int near = 0;
    for (std::size_t j = 0; j < n && near < 4; ++j)
      if (s.sources[j].kind == Source::Tuft && flat(s.sources[j].at, s.sources[i].at) < 9.0f)
        tufts[i] += s.sources[j].units, ++near;
  }
  const auto walk = [](Vec3 a, Vec3 b) { return flat(a, b) / PlayerController::kRunSpeed + 0.3f; };
  std::vector<std::pair<float, std::size_t>> first;
  for (std::size_t i = 0; i < n; ++i) {
    const Visit v = visit(s.sources[i], room, tufts[i]);
    first.emplace_back(v.value / (walk(s.farmer, s.sources[i].at) + v.seconds), i);
  }
  std::size_t keep = std::min<std::size_t>(first.size(), 16);
  std::partial_sort(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(keep), first.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = keep; k < first.size() && s.shownTarget; ++k)
    if (flat(*s.shownTarget, s.sources[first[k].second].at) < 1.0f)
      std::swap(first[k], first[keep++]);
  const Source* best = nullptr;
  float bestScore = 0.0f;
  for (std::size_t k = 0; k < keep; ++k) {
    const Source& a = s.sources[first[k].second];
    const Visit va = visit(a, room, tufts[first[k].second]);
    const float ta = walk(s.farmer, a.at) + va.seconds;
    float score = first[k].first;
    if (va.value < room)
      for (std::size_t j = 0; j < n; ++j) {
        if (j == first[k].second) continue;
        const Visit vb = visit(s.sources[j], room - va.value, tufts[j]);
        score = std::max(score,
                         (va.value + vb.value) / (ta + walk(a.at, s.sources[j].at) + vb.seconds));
      }
    // The marker stays on its target unless another is clearly better: a hopping marker sends a
    // player back and forth.
    if (s.shownTarget && flat(*s.shownTarget, a.at) < 1.0f) score *= 1.25f;
    if (score > bestScore) bestScore = score, best = &a;
  }
  return best;
}

// What a good player does next, whether or not its hint may show.
FirstRunHints::Choice due(const Situation& s) {
  using C = FirstRunHints::Choice;
  if (s.wayOut) return C{FirstRunHints::WayOut, *s.wayOut};
  int milkInPens = 0, richest = -1;
  for (std::size_t i = 0; i < 4; ++i) {
    if (s.feed[i] > 0 || !s.pens[i]) continue;
    milkInPens += s.milk[i];
    if (richest < 0 || s.milk[i] > s.milk[static_cast<std::size_t>(richest)])
      richest = static_cast<int>(i);
  }
  const float stillNeeded = static_cast<float>(GameData::kMilkToLeave - s.sold) - s.carried;
  const int waiting = richest < 0 ? 0 : s.milk[static_cast<std::size_t>(richest)];
  const auto collect = [&] {
    return C{FirstRunHints::Collect, *s.pens[static_cast<std::size_t>(richest)]};
  };
  // The first bottles go to the car at once: the first money is worth the walk.
  if (s.sold == 0 && s.sell && s.carried >= 1.0f) return C{FirstRunHints::Sell, *s.sell};
  if (s.sold == 0 && s.carried < 1.0f && waiting >= 1) return collect();
  // A bag that fills a pen goes there first: every second earlier is milk sooner.
  const int pen = penToFeed(s);
  const bool morePens = pen >= 0 && wantMorePens(s, milkInPens);
  const float wanted =
      pen < 0 ? 0.0f
              : static_cast<float>(std::min(s.capacity, s.feed[static_cast<std::size_t>(pen)]));
  const Source* src = morePens ? bestSource(s, wanted) : nullptr;
  if (morePens && s.bag >= 1.0f && (s.bag >= wanted || !src))
    return C{FirstRunHints::Feed, *s.pens[static_cast<std::size_t>(pen)]};
  // Later milk in batches worth the walk.
  if (s.sell && s.carried >= 1.0f &&
      (s.carried >= 40.0f || (milkInPens < 5 && s.carried >= 10.0f) || stillNeeded <= 0.0f))
    return C{FirstRunHints::Sell, *s.sell};
  if (waiting >= 1 && stillNeeded > 0.0f &&
      (waiting >= kMilkBatch || static_cast<float>(waiting) >= stillNeeded))
    return collect();
  // A bigger bag helps while there is feeding to do (and is shown once anyway, for the farms to
  // come); in level 1 not before "Have 150 money" is done, as spending would undo its progress.
  if (s.shop && s.money >= s.bagPrice && (s.level != 1 || s.moneyTask >= 150) &&
      (morePens || !s.learned[FirstRunHints::Shop]))
    return C{FirstRunHints::Shop, *s.shop};
  if (src) return C{FirstRunHints::Gather, src->at};
  if (s.sell && s.carried >= 1.0f) return C{FirstRunHints::Sell, *s.sell};
  if (waiting >= 1 && stillNeeded > 0.0f) return collect();
  return C{};
}

}  // namespace

FirstRunHints::Choice FirstRunHints::choose(const Situation& s) {
  if (!s.learned[Drag]) return Choice{Drag, s.farmer};
  Choice c = due(s);
  if (c.step < 0) return c;
  // The first farm is led all the way; after it a learned hint waits for an idle farmer, and
  // then stays until its moment has passed.
  const bool guiding = !s.learned[WayOut];
  const bool idle = s.idle >= kIdleSeconds;
  if (c.step == Gather && s.learned[Gather] && !guiding && (idle || s.shown == Nudge)) {
    // Standing beside grass or a tree: the nearest one, not the best one far off.
    float best = kNudgeReach;
    for (const Source& src : s.sources)
      if (src.kind != Source::Pond && flat(src.at, s.farmer) < best)
        best = flat(src.at, s.farmer), c = Choice{Nudge, src.at};
    if (c.step == Nudge) return c;
  }
  const bool reminding = s.shown == c.step || (s.shown == Nudge && c.step == Gather);
  if (s.learned[static_cast<std::size_t>(c.step)] && !guiding && !idle && !reminding)
    return Choice{};
  return c;
}

void FirstRunHints::update() {
  if (!engine().overlaysShown()) return;
  observe();
  const Choice c = choose(situation());
  shownTarget_ = c.target;
  if (c.step != shown_) {
    shown_ = c.step;
    if (c.step >= 0) log().info(std::string("hint: ") + nameOf(static_cast<Step>(c.step)));
  }
  place(c.step, c.target);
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
