#pragma once
// The autoplay bot: plays the farm the way a player does, through the finger only. After every
// frame it looks at the farm (FarmView) and tells BotInput what the finger does next: drags to
// run somewhere, lifts to stand still and let the farmer work, taps buttons to buy upgrades and
// claim rewards. It never writes game state.
//
// Its plan, in order of preference: answer an open page; take the way out once it opens; sell
// carried milk; collect milk from fed pens; buy a bigger bag; feed the next pen once the bag holds
// enough; gather (pond, trees, tufts: the best value for the walk) while pens still need feed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/autoplay/BotInput.h"
#include "app/autoplay/FarmView.h"
#include "app/autoplay/Finger.h"
#include "app/autoplay/Player.h"

namespace otlak {
class Engine;
}

namespace otlak::autoplay {

class AutoplayBot : public Player {
 public:
  AutoplayBot(Engine& engine, BotInput& input, BotDef def = {});

  void think() override;
  const char* activity() const override;

 private:
  enum class Job { None, Gather, Feed, Collect, Sell, Upgrade, Claim, Leave, Wait };
  enum class Phase { Retreat, Travel, Work };

  void levelChanged() override;
  void choose();
  bool runJob();  // false once the job is over
  bool gather();
  bool standIn(const Zone& zone, bool (AutoplayBot::*done)());
  bool upgrade();
  bool claim();
  bool feedDone();
  bool collectDone();
  bool sellDone();
  std::optional<Target> bestTarget() const;
  int nextPenToFeed() const;
  bool wantMorePens() const;
  bool wantUpgrade() const;
  bool wantLeave() const;

  double levelStart_ = 0.0;
  double nextScan_ = 0.0;

  Job job_ = Job::None;
  Phase phase_ = Phase::Travel;
  int pen_ = 0;
  Target target_;
  Vec3 approachDir_{0.0f, 0.0f, 1.0f};
  double jobStart_ = 0.0;
  double workStart_ = 0.0;
  double lastWorking_ = -1.0;
  int tries_ = 0;
  std::map<std::uint64_t, double> blacklist_;  // target handle -> game time it may be tried again
};

}  // namespace otlak::autoplay
