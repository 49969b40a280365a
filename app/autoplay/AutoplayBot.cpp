/*
 * Plays the farm as a state machine that holds one job at a time. A turn of think first finishes
 * pending taps and deals with open pages, then lets choose pick a job if there is none, and runs
 * that job until it reports false. Jobs read the level through the view and the numbers from
 * GameData, and act solely through the finger, moving through the shared phase_ from travel to
 * work. Time limits use game time, so a stuck job is dropped and chosen afresh. levelChanged has
 * to run for a new level before think does, as it resets what belongs to the old one.
 */
#include "app/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/player/PlayerController.h"
#include "game/state/GameData.h"

namespace otlak::autoplay {

namespace {

constexpr float kMilkPerPenMinute = 20;  // one milk every 3 s

// Index in the high half, generation in the low: index 3, generation 2 gives 3 * 2^32 + 2. Objects
// that share an index but not a generation get different keys.
std::uint64_t keyOf(const ObjectRef& r) {
  const Handle h = r.handle();
  return (static_cast<std::uint64_t>(h.index) << 32) | h.generation;
}

float flatDistance(Vec3 a, Vec3 b) {
  a.y = b.y = 0.0f;
  return glm::distance(a, b);
}

float bag() { return GameData::Otsayisi.value(); }
int capacity() { return GameData::Cantalimit.value(); }
float carriedMilk() { return GameData::Sutsayisi.value(); }
int soldMilk() { return GameData::Satilansut.value(); }
// The bag holds fractions while the capacity is whole: 19.5 of 20 is not full yet.
bool bagFull() { return !(bag() < static_cast<float>(capacity())); }

}  // namespace

AutoplayBot::AutoplayBot(Engine& engine, BotInput& input, BotDef def)
    : Player(engine, input, def) {}

const char* AutoplayBot::activity() const {
  switch (job_) {
    case Job::Gather:
      return target_.kind == Target::Kind::Pond   ? "fishing"
             : target_.kind == Target::Kind::Tree ? "chopping trees"
                                                  : "cutting grass";
    case Job::Feed:
      return "feeding";
    case Job::Collect:
      return "collecting milk";
    case Job::Sell:
      return "selling";
    case Job::Upgrade:
      return "upgrading";
    case Job::Claim:
      return "claiming rewards";
    case Job::Leave:
      return "leaving the level";
    case Job::Wait:
      return "waiting for milk";
    case Job::None:
      break;
  }
  return "looking around";
}

// Drops the job, queued taps and blacklist, which refer to the old level's objects. levelStart_ is
// the clock for wantLeave, and choose leaves the target list alone for the first half second.
void AutoplayBot::levelChanged() {
  level_ = engine_->currentLevel();
  levelStart_ = engine_->time().time();
  view_.refresh();
  job_ = Job::None;
  finger_.clearTaps();
  blacklist_.clear();
  nextScan_ = levelStart_ + 0.5;
}

void AutoplayBot::think() {
  if (!beginTurn()) return;
  const double now = engine_->time().time();
  // Queued taps finish before anything new is decided, or the bot would judge a page that is about
  // to change.
  if (finger_.tapping()) {
    finger_.runTaps();
    return;
  }
  // A page over the farm comes first: claim what it offers, then close it.
  if (view_.taskPageOpen()) {
    // One button per turn: the reward as long as it can be pressed, then the close button. job_ is
    // kept, so an interrupted job carries on once the page is gone.
    if (view_.buttonInteractable("GetReward")) {
      finger_.tap(view_.buttonRect("GetReward"));
      ++claims_;
    } else {
      finger_.tap(view_.buttonRect("taskPageKapat"));
    }
    finger_.runTaps();
    return;
  }
  // The upgrade job works this page itself; under any other job it is in the way and gets closed.
  if (view_.upgradePageOpen() && job_ != Job::Upgrade) {
    finger_.tap(view_.buttonRect("upgradeXButton"));
    finger_.runTaps();
    return;
  }
  if (job_ == Job::None) {
    choose();
    if (def_.verbose) {
      const Vec3 f = view_.farmerPosition();
      std::printf("  %8.2f s  %-18s at (%.0f, %.0f)", now, activity(), static_cast<double>(f.x),
                  static_cast<double>(f.z));
      if (job_ == Job::Gather)
        std::printf(" -> %s (%.0f, %.0f)", target_.object ? target_.object->path().c_str() : "?",
                    static_cast<double>(target_.position.x),
                    static_cast<double>(target_.position.z));
      if (job_ == Job::Feed || job_ == Job::Collect) std::printf(" pen %d", pen_);
      std::printf("\n");
    }
  }
  // False means over, whether finished, timed out or no longer possible. The finger lets go and
  // the next turn chooses again.
  if (!runJob()) {
    job_ = Job::None;
    finger_.stand();
  }
}

// ---- choosing ----

void AutoplayBot::choose() {
  const double now = engine_->time().time();
  if (now >= nextScan_) {  // tufts come and go; a fresh look now and then is enough
    view_.refreshTargets();
    nextScan_ = now + 1.0;
  }
  // Shared by all jobs, so reset before any is picked; the time limits in the job methods count
  // from jobStart_.
  phase_ = Phase::Travel;
  tries_ = 0;
  jobStart_ = now;
  finger_.newGoal();
  lastWorking_ = -1.0;

  // From here the first match wins: leave, claim, sell, collect, upgrade, feed, gather, then sell
  // or collect small amounts, then wait.
  const int sold = soldMilk();
  const float carried = carriedMilk();
  int milkInPens = 0, bestPen = 0;
  // A pen that still wants feed is passed over. bestPen is set to the first fed pen even if it
  // holds no milk, so that waiting has a place to stand; a tie keeps the lower number.
  for (int p = 1; p <= 4; ++p) {
    if (GameData::penFeed(p) > 0) continue;
    milkInPens += GameData::penMilk(p);
    if (!bestPen || GameData::penMilk(p) > GameData::penMilk(bestPen)) bestPen = p;
  }

  if (view_.nextArea().valid() && wantLeave()) {
    job_ = Job::Leave;
    return;
  }
  if (view_.claimableReward() > 0) {
    job_ = Job::Claim;
    return;
  }
  const bool milkNeeded =
      static_cast<float>(sold) + carried < static_cast<float>(GameData::kMilkToLeave);
  // The first bottles go to the car at once: the first money of a level is worth the walk.
  if (carried > 0.0f &&
      (!milkNeeded || sold == 0 || carried >= 40.0f || (milkInPens < 5 && carried >= 10.0f))) {
    // Sells once enough bottles are in hand, at the first bottles of a level, at 40, or from 10
    // when the pens have little left. Carrying 12 with 3 in the pens sells; with 8 in the pens he
    // goes on, if some were sold before.
    job_ = Job::Sell;
    return;
  }
  if (bestPen && milkNeeded) {
    const int m = GameData::penMilk(bestPen);
    // A walk to a pen pays from 20 bottles, or for fewer when they complete the goal: if 8 are
    // lacking, a pen with 8 will do.
    if (m >= 20 || (m > 0 && static_cast<float>(sold + m) + carried >=
                                 static_cast<float>(GameData::kMilkToLeave))) {
      job_ = Job::Collect;
      pen_ = bestPen;
      return;
    }
  }
  if (wantUpgrade()) {
    job_ = Job::Upgrade;
    return;
  }
  const int feedPen = nextPenToFeed();
  const bool morePens = feedPen && wantMorePens();
  // Searched just when more feed is wanted and fits in the bag. An empty result therefore also
  // covers "no need to gather", and the later test of t relies on that.
  const std::optional<Target> t = morePens && !bagFull() ? bestTarget() : std::nullopt;
  if (morePens && bag() >= 1.0f &&
      (bagFull() || bag() >= static_cast<float>(GameData::penFeed(feedPen)) || !t)) {
    // Feeds with a full bag, with enough to finish the pen, or when there is nothing to gather.
    // For a pen lacking 30, a bag of 12 waits unless it is full or no target is left.
    job_ = Job::Feed;
    pen_ = feedPen;
    return;
  }
  if (t) {
    job_ = Job::Gather;
    target_ = *t;
    approachDir_ = Vec3(0.0f);
    return;
  }
  // Amounts too small for the tests above are still worth taking when there is nothing better to
  // do.
  if (carried > 0.0f) {
    job_ = Job::Sell;
    return;
  }
  if (bestPen && GameData::penMilk(bestPen) > 0 && milkNeeded) {
    job_ = Job::Collect;
    pen_ = bestPen;
    return;
  }
  job_ = Job::Wait;
  pen_ = bestPen;
}

// The lowest-numbered pen that wants feed and has a valid area; 0 if there is none, which callers
// use as false.
int AutoplayBot::nextPenToFeed() const {
  for (int p = 1; p <= 4; ++p)
    if (GameData::penFeed(p) > 0 && view_.feedArea(p).valid()) return p;
  return 0;
}

// More pens make milk faster; a new one is worth its hundred units while the milk still needed
// would take the fed pens more than a few minutes. Level 2's fishing task also needs somewhere to
// put what the rod brings in.
bool AutoplayBot::wantMorePens() const {
  int fed = 0, milkInPens = 0;
  for (int p = 1; p <= 4; ++p)
    if (GameData::penFeed(p) <= 0) {
      ++fed;
      milkInPens += GameData::penMilk(p);
    }
  // nextPenToFeed must not be 0 here; choose tests that before it calls this. Remaining feed below
  // kMilkCapacity marks a pen as started.
  if (fed == 0 || GameData::penFeed(nextPenToFeed()) < GameData::kMilkCapacity)
    return true;  // finish a pen once started
  if (GameData::Level.value() == 2 && GameData::Levelotsayisi.value() < 250.0f) return true;
  const float needed =
      static_cast<float>(GameData::kMilkToLeave - soldMilk() - milkInPens) - carriedMilk();
  // With two fed pens the bound is 20 * 2 * 3 = 120: a third is wanted while more than 120 bottles
  // are still to be made.
  return needed > kMilkPerPenMinute * static_cast<float>(fed) * 3.0f;
}

// A bigger bag: in level 1 only once "Have 150 money" is done (spending would undo its progress).
bool AutoplayBot::wantUpgrade() const {
  if (!view_.upgradeArea().valid() || GameData::Money.value() < GameData::Cantafiyat.value())
    return false;
  if (GameData::Level.value() == 1 && GameData::Task2mevcut.value() < 150) return false;
  return nextPenToFeed() != 0;  // capacity only helps while there is feeding left to do
}

// Outside level 2 he goes as soon as the way out is valid. In level 2 leaveLevel2 must be set, and
// then the tasks must be done or their time used up, so an unfinished task cannot hold him
// forever.
bool AutoplayBot::wantLeave() const {
  if (GameData::Level.value() != 2) return true;
  if (!def_.leaveLevel2) return false;
  const bool tasksDone = GameData::Mevcuttasksayisi.value() <= 0;
  return tasksDone || engine_->time().time() - levelStart_ > def_.level2TaskMinutes * 60.0;
}

// Rates targets by estimated gain per second and returns the best, or nothing if all are dead or
// blacklisted. On equal scores the earlier one stays.
std::optional<Target> AutoplayBot::bestTarget() const {
  const double now = engine_->time().time();
  const Vec3 f = view_.farmerPosition();
  const float room = static_cast<float>(capacity()) - bag();
  const bool fishingTask = GameData::Level.value() == 2 && GameData::Levelotsayisi.value() < 250.0f;
  const auto& all = view_.targets();
  std::optional<Target> best;
  float bestScore = 0.0f;
  for (const Target& t : all) {
    if (!view_.alive(t)) continue;
    // Lapsed entries are ignored here rather than erased; a new failure overwrites them and
    // levelChanged clears the map.
    if (auto it = blacklist_.find(keyOf(t.object)); it != blacklist_.end() && it->second > now)
      continue;
    float value = 0.0f, work = 0.0f;
    switch (t.kind) {
      case Target::Kind::Pond:
        // Limited by the room in the bag: room for 4 counts as 10, or 30 during the fishing task,
        // and room for 18 or more reaches the cap of 24.
        value = std::min(24.0f, room + 6.0f) * (fishingTask ? 3.0f : 1.0f);
        work = 5.5f;
        break;
      case Target::Kind::Tree:
        value = t.object->compareTag("Agac") && t.object->name() == "stage1" ? 2.4f : 1.2f;
        work = 1.6f;
        break;
      case Target::Kind::Tuft: {
        int near = 1;  // the axe sweeps its neighbours too
        for (const Target& o : all)
          if (&o != &t && o.kind == Target::Kind::Tuft &&
              flatDistance(o.position, t.position) < 9.0f && view_.alive(o))
            ++near;
        // Four tufts together count 1.6, or 0.8 if short; further neighbours add nothing.
        value = 0.4f * static_cast<float>(std::min(near, 4)) *
                (t.object->compareTag("Short") ? 0.5f : 1.0f);
        work = 1.4f;
        break;
      }
    }
    // Value over run time plus 0.3 s plus work. Two seconds away, a tree of value 2.4 scores 2.4 /
    // 3.9 = 0.62 and a pond of 24 scores 24 / 7.8 = 3.1.
    const float score =
        value / (flatDistance(f, t.position) / PlayerController::kRunSpeed + 0.3f + work);
    if (score > bestScore) {
      bestScore = score;
      best = t;
    }
  }
  return best;
}

// ---- doing ----

bool AutoplayBot::runJob() {
  switch (job_) {
    case Job::Gather:
      return gather();
    case Job::Feed:
      return standIn(view_.feedArea(pen_), &AutoplayBot::feedDone);
    case Job::Collect:
      return standIn(view_.feedArea(pen_), &AutoplayBot::collectDone);
    case Job::Sell:
      return standIn(view_.sellArea(), &AutoplayBot::sellDone);
    case Job::Upgrade:
      return upgrade();
    case Job::Claim:
      return claim();
    case Job::Leave: {
      const Zone z = view_.nextArea();
      if (!z.valid()) return false;
      // The way out may lie behind the pens' fences: line up in front of it first.
      const Vec3 f = view_.farmerPosition();
      // A point 40 before the zone's low-z side. With the centre at z 100 and a half size of 10 it
      // is z 50, and he counts as lined up beyond z 46 if x is within 4.
      const Vec3 front(z.center.x, z.center.y, z.center.z - z.halfSize.z - 40.0f);
      const bool lined = std::abs(f.x - z.center.x) < 4.0f && f.z > front.z - 4.0f;
      if (phase_ != Phase::Work && !lined) {
        finger_.steer(front, 2.0f);
      } else {
        // Once on the final stretch he stays on it; without the phase, a small sideways drift
        // would send him back to the front point.
        phase_ = Phase::Work;
        finger_.steer(z.center, 1.0f);
      }
      return engine_->time().time() - jobStart_ < 30.0;
    }
    case Job::Wait: {
      const double now = engine_->time().time();
      // Walks to the pen, then stands there. A wait ends one second after it was chosen, so after
      // a longer walk it ends on arrival and choose looks at the milk again.
      if (pen_ && view_.feedArea(pen_).valid() && !view_.inside(view_.feedArea(pen_), 4.0f)) {
        finger_.steer(view_.feedArea(pen_).center, 3.0f);
        return now - jobStart_ < 20.0;
      }
      finger_.stand();
      return now - jobStart_ < 1.0;
    }
    case Job::None:
      break;
  }
  return false;
}

// Walks up to the target, works it until nothing happens any more, and backs off first if he is
// too close and turned away. A dead target or a full bag ends it in any phase.
bool AutoplayBot::gather() {
  const double now = engine_->time().time();
  if (!view_.alive(target_) || bagFull()) return false;
  const Vec3 f = view_.farmerPosition();
  const float reach =
      target_.kind == Target::Kind::Pond ? target_.radius + kPondStandOff : kSensorReach;
  Vec3 toTarget = target_.position - f;
  toTarget.y = 0.0f;
  const float dist = glm::length(toTarget);

  // A zero approachDir_ means no line has been picked yet. On top of the target the farmer's own
  // heading is used, which avoids dividing by zero. A facing below 0.9 is more than about 26
  // degrees off.
  if (phase_ == Phase::Travel && approachDir_ == Vec3(0.0f)) {
    // Too close to line up: back off first, so he faces the target when he arrives.
    const Vec3 dir = dist > 1e-3f ? toTarget / dist : view_.farmerForward();
    const float facing = glm::dot(dir, view_.farmerForward());
    approachDir_ = dir;
    if (dist < reach + 10.0f && facing < 0.9f) phase_ = Phase::Retreat;
  }
  switch (phase_) {
    case Phase::Retreat:
      // Backs off to reach + 20, well past the reach + 10 that triggers a retreat, so the new
      // approach does not start another one.
      if (finger_.steer(target_.position - approachDir_ * (reach + 20.0f), 2.0f)) {
        phase_ = Phase::Travel;
        approachDir_ = Vec3(0.0f);
      }
      return now - jobStart_ < 20.0;
    case Phase::Travel: {
      // Close to the target the direction is frozen; recomputed there, it would swing with small
      // moves and shift the stopping point.
      if (dist > reach + 12.0f)
        approachDir_ = toTarget / dist;  // aim afresh until the last stretch
      if (finger_.steer(target_.position - approachDir_ * reach, 1.5f)) {
        phase_ = Phase::Work;
        workStart_ = now;
        lastWorking_ = -1.0;
      }
      return now - jobStart_ < 20.0;
    }
    case Phase::Work: {
      finger_.stand();
      if (view_.working()) lastWorking_ = now;
      // Still -1 means work has not begun since he arrived; he gets 0.6 s for that before the
      // attempt counts as failed.
      if (lastWorking_ < 0.0) {
        if (now - workStart_ < 0.6) return true;
        // The sensor did not take it: try once more from where he is, then leave it a while.
        if (++tries_ >= 2) {
          blacklist_[keyOf(target_.object)] = now + 30.0;
          return false;
        }
        phase_ = Phase::Travel;
        approachDir_ = Vec3(0.0f);
        return true;
      }
      // Done when nothing has kept him working for a moment (a tuft's replacement takes 0.4 s).
      const double idle = target_.kind == Target::Kind::Tree ? 0.6 : 0.5;
      return now - lastWorking_ < idle && now - workStart_ < 20.0;
    }
  }
  return false;
}

// Shared by feeding, collecting and selling: go to the zone, stop, then stand until `done` holds.
// Returns true while there is more to do and gives up after 20 s of travel or 45 s of standing.
bool AutoplayBot::standIn(const Zone& zone, bool (AutoplayBot::*done)()) {
  const double now = engine_->time().time();
  if (!zone.valid()) return false;
  if (phase_ != Phase::Work) {
    // Being inside is not enough: the drag must be released and the farmer at rest before work
    // starts.
    if (view_.inside(zone, 5.0f) && !input_->held() && !view_.running()) {
      phase_ = Phase::Work;
      workStart_ = now;
    } else {
      finger_.steer(zone.center, 3.0f);
      return now - jobStart_ < 20.0;
    }
  }
  finger_.stand();
  if (now - workStart_ < 0.25) return true;  // let the zone take him before judging
  return !(this->*done)() && now - workStart_ < 45.0;
}

bool AutoplayBot::feedDone() { return !(bag() > 0.0f) || GameData::penFeed(pen_) <= 0; }

// Also done when sold and carried milk reach the goal, even with bottles left in the pen.
bool AutoplayBot::collectDone() {
  return GameData::penMilk(pen_) <= 0 || static_cast<float>(soldMilk()) + carriedMilk() >=
                                             static_cast<float>(GameData::kMilkToLeave);
}

bool AutoplayBot::sellDone() { return !(carriedMilk() > 0.0f); }

// Driven by whether the page is open: until then he walks to the area and stands, and while it is
// open he buys, then closes it.
bool AutoplayBot::upgrade() {
  const double now = engine_->time().time();
  const Zone& zone = view_.upgradeArea();
  if (!zone.valid()) return false;
  if (!view_.upgradePageOpen()) {
    if (phase_ == Phase::Work && now - workStart_ > 1.0)
      return false;  // closed: done (or it never opened)
    if (view_.inside(zone, 5.0f) && !input_->held() && !view_.running()) {
      // Set on first arrival and not on later turns; restarting it would keep the one-second wait
      // for the page from ever running out.
      if (phase_ != Phase::Work) workStart_ = now;
      phase_ = Phase::Work;
      finger_.stand();
    } else {
      finger_.steer(zone.center, 3.0f);
    }
    return now - jobStart_ < 20.0;
  }
  phase_ = Phase::Work;
  // Buys one upgrade per round of taps until the money or the button gives out, then closes the
  // page. upgrades_ counts the taps made, not purchases confirmed.
  if (GameData::Money.value() >= GameData::Cantafiyat.value() &&
      view_.buttonInteractable("cantaUpgrade")) {
    finger_.tap(view_.buttonRect("cantaUpgrade"));
    ++upgrades_;
  } else {
    finger_.tap(view_.buttonRect("upgradeXButton"));
  }
  finger_.runTaps();
  return true;
}

bool AutoplayBot::claim() {
  const double now = engine_->time().time();
  // Ends the job after the page has paid out and closed, as this is then the first turn to get
  // here.
  if (view_.claimableReward() <= 0) return false;
  if (now - jobStart_ > 5.0) return false;
  // A drag still in progress has to be let go first; the tap waits for a later turn.
  if (input_->held()) {
    finger_.stand();
    return true;
  }
  finger_.tap(view_.buttonRect("taskPageAc"));  // the page then takes over (think): claim, close
  finger_.runTaps();
  return true;
}

}  // namespace otlak::autoplay
