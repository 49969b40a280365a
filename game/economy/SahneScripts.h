#pragma once
// The level's economy and interface controller, one per level: mirrors the saved state onto the
// HUD and the farm every frame (counters, prices, bag warning, upgrade buttons, the four pens'
// progress, basket bottles, troughs, animal shapes and eating), produces milk in fed pens, sells
// the two upgrades and opens and closes the task page. Owns two statics other components read.

#include <array>
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/state/GameData.h"
#include "game/state/Pens.h"

namespace otlak {
class Button;
class Slider;
class Text;
}  // namespace otlak

class SahneScripts : public otlak::Behaviour {
 public:
  using TextRef = otlak::Ref<otlak::Text>;

  // ---- fields, in declaration order (editor: references set in level data) ----
  TextRef kupText;            // editor: bag contents " / " capacity; red when full
  TextRef moneyText;          // editor: money
  TextRef sutText;            // editor: milk carried
  TextRef feedoran1;          // editor: pen 1 progress (feed given, later milk waiting)
  TextRef feedoran2;          // editor: pen 2 progress
  TextRef feedoran3;          // editor: pen 3 progress
  TextRef feedoran4;          // editor: pen 4 progress
  TextRef feedtext;           // editor: pen 1 caption, "COLLECT" once fed
  TextRef feedtext2;          // editor: pen 2 caption
  TextRef feedtext3;          // editor: pen 3 caption
  TextRef feedtext4;          // editor: pen 4 caption
  TextRef sellText;           // editor: milk sold in this level, "/100"
  otlak::ObjectRef canta;     // editor: the bag model (blend shape 0 = fill)
  otlak::ObjectRef hayvan1;   // editor: animal 1; its name ("cow"/"pengu") picks the trough style
  otlak::ObjectRef hayvan2;   // editor: animal 2
  otlak::ObjectRef hayvan3;   // editor: animal 3
  otlak::ObjectRef hayvan4;   // editor: animal 4
  otlak::ObjectRef sepet1;    // editor: feed trough 1
  otlak::ObjectRef sepet2;    // editor: feed trough 2
  otlak::ObjectRef sepet3;    // editor: feed trough 3
  otlak::ObjectRef sepet4;    // editor: feed trough 4
  otlak::ObjectRef milkbox1;  // editor: milk box 1, switched on once pen 1 is fed
  otlak::ObjectRef milkbox2;  // editor: milk box 2
  otlak::ObjectRef milkbox3;  // editor: milk box 3
  otlak::ObjectRef milkbox4;  // editor: milk box 4
  otlak::ObjectRef inek1;     // editor: pen 1's eater (animation bool "otye")
  otlak::ObjectRef inek2;     // editor: pen 2's eater
  otlak::ObjectRef inek3;     // editor: pen 3's eater
  otlak::ObjectRef inek4;     // editor: pen 4's eater
  float cantasayisi = 0.0f;   // bag fill in percent, recomputed every frame
  otlak::Ref<otlak::Button> cantaUpgradeButton;   // editor: calls cantaUpgrade
  otlak::Ref<otlak::Button> tirpanUpgradeButton;  // editor: calls tirpanUpgrade
  TextRef cantaFiyatText;                         // editor: price of the next bag upgrade
  TextRef cantaLimitText;                         // editor: "Capacity N"
  TextRef tirpanFiyatText;                        // editor: price of the next scythe upgrade
  TextRef tirpanPowerText;                        // editor: "Power N"
  bool hayvan1bitti = false;    // latch: pen 1 fed since the level was loaded (enables milk)
  bool hayvan2bitti = false;    // latch: pen 2
  bool hayvan3bitti = false;    // latch: pen 3
  bool hayvan4bitti = false;    // latch: pen 4
  otlak::ObjectRef arkaSepet1;  // editor: milk basket 1, nine bottle children (one per ten milk)
  otlak::ObjectRef arkaSepet2;  // editor: milk basket 2
  otlak::ObjectRef arkaSepet3;  // editor: milk basket 3
  otlak::ObjectRef arkaSepet4;  // editor: milk basket 4
  otlak::Ref<otlak::Slider> slider;  // editor: sold-milk bar (range 0..100)
  TextRef mecvutTaskSayisiText;      // editor: tasks with an unclaimed reward
  otlak::ObjectRef taskPage;         // editor: the task page
  otlak::ObjectRef completedText;    // editor: the task-completed banner on the task page
  otlak::ObjectRef taskPageArka;     // editor: the task page's backdrop

  // ---- shared statics (one copy for the whole game) ----
  // The feed an animal needs, and the most milk a pen holds.
  static inline std::int32_t gerekliYem = GameData::kMilkCapacity;
  static inline bool taskPageAcikMi = false;  // the task page is open (steering stops)

  // ---- engine hooks ----
  void start() override;   // closes the task-page flag, starts the repeating "sutUret"
  void update() override;  // the every-frame refresh

  // ---- called by name (buttons, scheduled calls) ----
  void cantaUpgrade();    // buys 10 bag capacity for Cantafiyat, if affordable
  void tirpanUpgrade();   // buys 10 scythe power for Tirpanfiyat, if affordable
  void sutUret();         // production tick: +1 milk in every fed pen below the cap
  void taskPageAc();      // opens the task page; the backdrop follows after 0.5 s
  void taskPageKapat();   // closes the task page, its banner and backdrop
  void taskPageArkaAc();  // shows the task page's backdrop

  // ---- the fields each pen has one of, by pen (index N - 1), with their level names ----
  template <class V>
  struct PenField {
    const char* name;
    V SahneScripts::*member;
  };
  struct PenFields {
    PenField<TextRef> progress;          // feedoran<N>
    PenField<TextRef> caption;           // feedtext<N>
    PenField<otlak::ObjectRef> animal;   // hayvan<N>
    PenField<otlak::ObjectRef> trough;   // sepet<N>
    PenField<otlak::ObjectRef> milkbox;  // milkbox<N>
    PenField<otlak::ObjectRef> eater;    // inek<N>
    PenField<bool> latch;                // hayvan<N>bitti
    PenField<otlak::ObjectRef> basket;   // arkaSepet<N>
  };
  static const std::array<PenFields, kPenCount> kPenFields;

 private:
  // ---- the steps of update, in order ----
  void showTaskAndSaleCounters();
  void showBasketBottles();
  void latchFedAnimals();
  void mirrorUpgradeButtons();
  void clampFullBag();
  void showMilkCarried();
  void showFeedProgress();
  void showDonePens();
  void showPricesAndLevels();
  void colourDonePens();
  void handleResetKey();
  void showBagAndMoney();
  void shapeBag();
  void shapeAnimals();
  void fillTroughs();
  void startEating();

  template <class T>
  T& need(const PenField<otlak::Ref<T>>& f) const;  // the pen field's target, or a named error
  void upgradeBought();                             // the jingle and the buzz of either upgrade
};
