#pragma once
// The farmer: drag steering like a floating stick, turning, the running flag and its animation,
// steering suppression over interface buttons and while the task page is open, and the reactions
// to the farm's zones (feed, upgrade, sell, next level). Owns three statics other components read.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/level/Template.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class PlayerController : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  float dragSpeed = 0.55f;         // editor: factor on both drag components (viewport units)
  float rotationSpeed = 1200.0f;   // editor: largest turn per second, degrees
  otlak::Vec3 dragOrigin{0.0f};    // pointer pixels where the current press began (z 0)
  bool cameraDragging = true;      // editor and component: steering on; only ever set true here
  float rotationSpeed2 = 1200.0f;  // editor: kept for level data, read by nothing
  otlak::ObjectRef upgradePage;    // editor: the upgrade page, opened in the upgrade zone
  otlak::TemplateRef gidecekOt;    // editor: template of the feed-grass piece
  std::vector<otlak::ObjectRef>
      gidecekOtlar;                  // editor (length, at least 4), component (slots 0..3)
  bool gidecekOtSpawnOldu = false;   // slots 0 and 1 have been cloned
  bool gidecekOtSpawnOldu1 = false;  // slots 2 and 3 have been cloned
  bool invokeBasladi = false;        // the two repeating feed-grass calls are running
  bool upgradeAcik = false;          // upgrade page opened or dismissed in this visit
  bool buttonaDegiyor = false;       // latch: a "Button" was under the pointer
  otlak::ObjectRef sutKolisi;        // milk box of the last pickup attempt
  otlak::ObjectRef slider;           // editor: sold-milk bar, hidden while upgrading
  otlak::ObjectRef nextLevelArea;    // editor: next-level zone, switched on at 100 sold
  std::string yer1;                  // editor: a material name, read by nothing
  float timer = 0.0f;                // seconds towards the next milk pickup or sale

  static constexpr float kRunSpeed = 75.0f;  // units per second, whatever the drag length

  // ---- shared statics (one copy for the whole game) ----
  static bool kosuyorMu;     // the farmer runs under steering
  static int hangiFeed;      // zone worked: 0 none, 1..4 feed area of pen N, 5 sell area
  static bool levelGecteMi;  // the next-level zone was entered in this level

  // ---- engine hooks ----
  void start() override;       // resets the three statics for the new level
  void update() override;      // steering; stops feeding when the bag or the pen is done
  void lateUpdate() override;  // footsteps while running (sound only)
  void onTriggerEnter(otlak::Collider& other) override;  // next-level zones
  // Feeding, milk pickup, upgrade page, selling
  void onTriggerStay(otlak::Collider& other) override;
  void onTriggerExit(otlak::Collider& other) override;  // leaving feed, upgrade and sell areas

  // ---- called by name (scheduled calls, buttons) ----
  void gidecekOtSpawn();   // launches the feed-grass pieces of slots 0 and 1
  void gidecekOtSpawn1();  // launches the feed-grass pieces of slots 3 and 2
  void upgradeXButton();   // upgrade page's close button: keeps it closed for this visit
  void sellexit();         // 2.5 s after leaving the sell area: no zone worked

 private:
  // ---- the steps of update, in order ----
  void stopFeedingWhenDone();      // cancels the feed-grass calls on an empty bag or a full pen
  void openWayOutAtHundredSold();  // switches the next-level zone on at 100 sold
  bool pointerOnButton();          // true while a "Button"-tagged button holds steering
  bool followPointer();            // running bool, edge test, release; true while a drag steers
  void steer();                    // drag origin, velocity and turning

  void levelChange(int fromLevel, int toLevel, const char* levelName);
  void launchPieces(int first, int second, bool& cloned);
  void spawnMilk(const otlak::Vec3& position);

  static constexpr float kStepInterval = 0.26f;  // seconds between two footsteps while running
  float stepTimer_ = 0.0f;                       // sound only: no field, not in the dump
};
