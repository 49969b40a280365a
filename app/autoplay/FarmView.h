#pragma once
// What the autoplay bot sees of the farm: the farmer, the zones, the things to gather, the pens
// and the interface buttons, read from the scene and the saved state as a player reads the screen.
// It only reads; refresh() re-scans the scene (cheap enough twice a second, not every frame).

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Rect.h"

namespace otlak {
class Engine;
class Button;
class Collider;
class GameObject;
}  // namespace otlak

class OndekiCollider;
class SahneScripts;
class Tasks;

namespace otlak::autoplay {

// Something the farmer can stand in front of and work: a tree stage, a tuft or a pond.
struct Target {
  enum class Kind { Tree, Tuft, Pond };
  Kind kind = Kind::Tuft;
  ObjectRef object;
  Ref<Collider> volume;  // what the front sensor meets; switched off once the target is spent
  Vec3 position{0.0f};   // on the ground
  float radius = 3.0f;   // how far its volume reaches from position, horizontally
};

// A zone the farmer walks into (feed areas, shop, sell area, next level).
struct Zone {
  ObjectRef object;
  Vec3 center{0.0f};
  Vec3 halfSize{0.0f};
  bool valid() const { return static_cast<bool>(object); }
};

class FarmView {
 public:
  explicit FarmView(Engine& engine) : engine_(&engine) {}

  // Re-scans the loaded level: zones, widgets and targets. Call after a level change.
  void refresh();
  // Looks again at the things to gather: which are standing now (tufts come and go).
  void refreshTargets();
  bool ready() const { return static_cast<bool>(farmer_); }  // the level has a farmer
  const std::string& level() const { return level_; }

  // ---- the farmer ----
  Vec3 farmerPosition() const;
  Vec3 farmerForward() const;  // unit, on the ground plane
  bool working() const;        // the front sensor has a chopping or fishing target
  bool running() const;        // PlayerController.kosuyorMu

  // ---- places ----
  // Pen 1..4
  const Zone& feedArea(int pen) const { return feed_[static_cast<std::size_t>(pen - 1)]; }
  const Zone& sellArea() const { return sell_; }
  const Zone& upgradeArea() const { return upgrade_; }
  Zone nextArea() const;  // the next-level zone while it is switched on, else invalid
  bool inside(const Zone& zone, float margin = 0.0f) const;  // the farmer's pivot, horizontally

  // ---- things to gather ----
  const std::vector<Target>& targets() const { return targets_; }  // as of the last refresh
  bool alive(const Target& t) const;  // still there and workable (pond open, stage active)

  // ---- interface ----
  bool taskPageOpen() const;
  bool upgradePageOpen() const;
  int claimableReward() const;  // Tasks' total the reward button would pay now
  std::optional<Rect> buttonRect(const char* method) const;  // an active button bound to method
  bool buttonInteractable(const char* method) const;

 private:
  Button* button(const char* method) const;

  Engine* engine_;
  std::string level_;
  ObjectRef farmer_;
  Ref<OndekiCollider> sensor_;
  Ref<Tasks> tasks_;
  ObjectRef upgradePage_;
  Zone feed_[4];
  Zone sell_, upgrade_;
  ObjectRef next_;
  std::vector<Target>
      candidates_;  // every tree stage, tall tuft, pooled short tuft and pond of the level
  std::vector<Target> targets_;  // the candidates standing at the last refreshTargets
  std::vector<Ref<Button>> buttons_;
};

}  // namespace otlak::autoplay
