/*
 * Plays one session by stepping the engine a fixed 1/60 s at a time with a bot steering, and turns
 * the saved values into printed milestones, a record per level and a closing summary. Each pass of
 * run() advances the engine first, then handles a level change, checks milestones, writes the
 * trace and lets the bot think, so the bot's wish reaches the game in the next frame. Game time
 * decides when to give up; wall time only feeds the speed figures. printSummary() reads what run()
 * leaves behind, so it belongs after it.
 */
#include "app/autoplay/AutoplayRun.h"

#include <algorithm>
#include <chrono>
#include <type_traits>

#include "app/autoplay/PlayerBot.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/state/GameData.h"
#include "game/state/Pens.h"

namespace otlak::autoplay {

namespace {

constexpr float kDt = 1.0f / 60.0f;  // the headless frame time

// Drops the fraction and lets minutes run past 59 instead of adding hours: 3725.9 s gives "62:05".
std::string clock(double seconds) {
  const long long s = static_cast<long long>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", s / 60, s % 60);
  return buf;
}

double speed(double game, double wall) { return wall > 0.0 ? game / wall : 0.0; }

// A level value other than 2 falls back to the first set of goals. There, progress of 1, 149 and
// 50 counts as two tasks reached, since 149 is short of 150.
int tasksReached() {
  const int goals1[3] = {1, 150, 50}, goals2[3] = {1, 250, 250};
  const int* goals = GameData::Level.value() == 2 ? goals2 : goals1;
  const int progress[3] = {GameData::Task1mevcut.value(), GameData::Task2mevcut.value(),
                           GameData::Task3mevcut.value()};
  int n = 0;
  for (int i = 0; i < 3; ++i) n += progress[i] >= goals[i];
  return n;
}

int tasksClaimed() {
  return GameData::Odul1alindi.value() + GameData::Odul2alindi.value() +
         GameData::Odul3alindi.value();
}

// Frame, level, then the 29 saved values in declaration order: what replays and crash tests read.
void traceFrame(std::FILE* f, long long frame, const Engine& engine) {
  std::fprintf(f, "%lld %s", frame, engine.currentLevel().c_str());
  GameData::forEachProperty([f](const auto& p) {
    // Nine significant digits bring a float back exactly when read, so traces can be compared
    // value for value. The other types are cast to int to match %d.
    if constexpr (std::is_same_v<std::decay_t<decltype(p.value())>, float>)
      std::fprintf(f, " %.9g", static_cast<double>(p.value()));
    else
      std::fprintf(f, " %d", static_cast<int>(p.value()));
  });
  std::fputc('\n', f);
  // Flushed after each line so that the trace still holds the last finished frame if the process
  // dies.
  std::fflush(f);
}

}  // namespace

AutoplayRun::AutoplayRun(Engine& engine, BotInput& finger, RunDef def)
    : engine_(&engine), finger_(&finger), def_(std::move(def)) {
  // Reads def_, because def was already moved from in the initialiser list.
  if (def_.asPlayer)
    bot_ = std::make_unique<PlayerBot>(engine, finger, def_.bot);
  else
    bot_ = std::make_unique<AutoplayBot>(engine, finger, def_.bot);
}

std::string AutoplayRun::stateLine() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "level=%s money=%d bag=%.1f/%d milk=%g sold=%d/100 tasks=%d/3 claimed=%d",
                engine_->currentLevel().c_str(), GameData::Money.value(),
                static_cast<double>(GameData::Otsayisi.value()), GameData::Cantalimit.value(),
                static_cast<double>(GameData::Sutsayisi.value()), GameData::Satilansut.value(),
                tasksReached(), tasksClaimed());
  return buf;
}

void AutoplayRun::run() {
  const auto start = std::chrono::steady_clock::now();
  auto wall = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::string level = engine_->currentLevel();
  bool leftBoot = false;
  double since = 0.0, wallSince = 0.0;
  int nextMinute = 1;
  Stay current;  // the milestones of the level being played
  // Bag limit and scythe power are summed, so a rise in either one shows up as an upgrade.
  int bought = GameData::Cantalimit.value() + GameData::Tirpanpower.value();
  const auto milestones = [&](double now) {
    if (level == "boot") return;
    const bool fed =
        std::any_of(kPens.begin(), kPens.end(), [](const Pen& p) { return p.feed <= 0; });
    // A negative time means "not yet", which makes each milestone print once per level.
    if (current.firstFed < 0.0 && fed) {
      current.firstFed = now - since;
      std::printf("[%s] first pen fed in %s (%s after its load)\n", clock(now).c_str(),
                  level.c_str(), clock(current.firstFed).c_str());
    }
    // A sale counts as well, in case the carried milk is already back to zero when this looks.
    if (current.firstMilk < 0.0 &&
        (GameData::Sutsayisi.value() > 0.0f || GameData::Satilansut.value() > 0)) {
      current.firstMilk = now - since;
      std::printf("[%s] first milk collected in %s (%s after its load)\n", clock(now).c_str(),
                  level.c_str(), clock(current.firstMilk).c_str());
    }
    if (current.firstSale < 0.0 && GameData::Satilansut.value() > 0) {
      current.firstSale = now - since;
      std::printf("[%s] first milk sold in %s (%s after its load)\n", clock(now).c_str(),
                  level.c_str(), clock(current.firstSale).c_str());
    }
    const int owned = GameData::Cantalimit.value() + GameData::Tirpanpower.value();
    if (current.firstUpgrade < 0.0 && owned > bought) {
      current.firstUpgrade = now - since;
      std::printf("[%s] first upgrade in %s (%s after its load)\n", clock(now).c_str(),
                  level.c_str(), clock(current.firstUpgrade).c_str());
    }
    // The baseline follows drops too. If the sum falls from 60 to 50, a later 51 still counts as
    // an upgrade; a baseline kept at 60 would miss it.
    bought = owned;
  };
  // Every exit is a break, which skips the increment, so frames_ ends as the zero-based index of
  // the last frame played, matching the trace.
  for (;; ++frames_) {
    engine_->frame(kDt);
    const double now = engine_->time().time();
    if (engine_->currentLevel() != level) {
      const std::string& next = engine_->currentLevel();
      std::printf("[%s] %s loaded (%s spent in %s)\n", clock(now).c_str(), next.c_str(),
                  clock(now - since).c_str(), level.c_str());
      if (level != "boot")
        stays_.push_back(Stay{level, now - since, wall() - wallSince, current.firstFed,
                              current.firstMilk, current.firstSale, current.firstUpgrade});
      // Cleared before milestones() runs below, so the new level doesn't inherit the old one's
      // times.
      current = Stay{};
      // The goal is entering the target through a way out, not the boot level's first load.
      if (leftBoot && next == def_.target) reached_ = true;
      // Must come after the test above; set earlier, the load out of boot could count as reaching
      // the target.
      leftBoot = true;
      level = next;
      since = now;
      wallSince = wall();
    }
    milestones(now);
    if (def_.trace) traceFrame(def_.trace, frames_, *engine_);
    if (def_.afterFrame) def_.afterFrame(frames_, now);
    // Leaves only after the trace and afterFrame have seen the frame that entered the target. It
    // also comes before the bound check, so arriving on the very frame the bound passes still
    // counts as reached.
    if (reached_) break;
    bot_->think();
    // Compares with the next minute due, so the line prints once even though no frame need land
    // exactly on a whole minute.
    if (now >= nextMinute * 60.0) {
      std::printf("[%s] %s (%s)\n", clock(now).c_str(), stateLine().c_str(), bot_->activity());
      std::fflush(stdout);
      ++nextMinute;
    }
    if (now >= def_.boundSeconds) {
      stopped_ = "the bound of " + clock(def_.boundSeconds) + " game time passed before " +
                 def_.target + " was reached (in " + level + ")";
      break;
    }
    if (level == "boot" && now > 5.0) {
      stopped_ = "no farm was loaded from the boot level (saved Level is " +
                 std::to_string(GameData::Level.value()) + ")";
      break;
    }
  }
  wall_ = wall();
  // Closes the record of the level the run stopped in. When the target was reached, the level
  // change already stored the last stay, and the target itself was only just entered.
  if (!reached_ && level != "boot")
    stays_.push_back(Stay{level, engine_->time().time() - since, wall_ - wallSince,
                          current.firstFed, current.firstMilk, current.firstSale,
                          current.firstUpgrade});
}

void AutoplayRun::printSummary() const {
  const Log& log = engine_->log();
  std::size_t exhausted = 0;
  // Recognises pool exhaustion by the wording of the error, so a change to that message must be
  // made here too.
  for (const LogEntry& e : log.entries())
    if (e.level == LogLevel::Error && e.text.find("has no free member") != std::string::npos)
      ++exhausted;
  const auto when = [](double t) { return t < 0.0 ? std::string("never") : clock(t); };
  for (const Stay& s : stays_)
    std::printf(
        "autoplay: %s: %s game time in %.2f s wall, %.0fx real time; first pen fed %s, first milk "
        "%s, first sale %s, first upgrade %s\n",
        s.level.c_str(), clock(s.game).c_str(), s.wall, speed(s.game, s.wall),
        when(s.firstFed).c_str(), when(s.firstMilk).c_str(), when(s.firstSale).c_str(),
        when(s.firstUpgrade).c_str());
  // These figures cover the whole run with the boot level included, so the speed can differ from
  // the per-level lines above.
  const double game = engine_->time().time();
  std::printf("autoplay: %s %s at %s game time, frame %lld; %.2f s wall, %.0fx real time\n",
              reached_ ? "reached" : "did not reach", def_.target.c_str(), clock(game).c_str(),
              frames_, wall_, speed(game, wall_));
  std::printf("autoplay: %s upgrades=%d reward-presses=%d errors=%zu pool-exhausted=%zu\n",
              stateLine().c_str(), bot_->upgradesBought(), bot_->rewardPresses(), log.errorCount(),
              exhausted);
}

}  // namespace otlak::autoplay
