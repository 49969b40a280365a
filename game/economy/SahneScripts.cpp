/*
 * Copies the game's state onto the HUD and the farm models each frame, and handles milk
 * production, upgrades and the task page. update() runs its steps in a fixed order, some of which
 * depend on earlier ones: the bag is clamped before its text and shape are refreshed. The per-pen
 * steps loop over kPens and reach the matching scene objects through the kPenFields table. Milk
 * comes from a separate repeating call, which relies on the latches that update() sets. In all of
 * this a pen's feed is the amount still needed, so it falls to 0 as the animal is fed.
 */
#include "game/economy/SahneScripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/economy/NumberText.h"
#include "game/state/Buzz.h"
#include "game/state/GameData.h"
#include "game/state/Saturating.h"

using otlak::GameObject;
using otlak::numberText;
using otlak::ObjectRef;
using otlak::Vec4;

namespace {

const Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kDoneGreen{40.0f / 255.0f, 192.0f / 255.0f, 0.0f, 1.0f};

// Bottles are looked up as children 0 to 8, so each basket needs at least nine children.
constexpr int kBasketBottles = 9;  // one bottle model per ten milk

// Truncation toward zero without the undefined cast of NaN or of values beyond int's range.
std::int64_t truncated(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  // The largest int64 has no exact double and rounds up to 2^63, which would not fit back. That is
  // why the upper test below is >= and returns the limit without casting.
  constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  if (t <= lo) return std::numeric_limits<std::int64_t>::min();
  if (t >= hi) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(t);
}

}  // namespace

using S = SahneScripts;
// One row per pen, found with p.number - 1, so the rows must stay in pen order. Within a row the
// entries must follow the declaration order of PenFields: several share a type, and swapping two
// of those would still compile. The strings serve as names in error messages.
const std::array<S::PenFields, kPenCount> S::kPenFields = {{
    {{"feedoran1", &S::feedoran1},
     {"feedtext", &S::feedtext},
     {"hayvan1", &S::hayvan1},
     {"sepet1", &S::sepet1},
     {"milkbox1", &S::milkbox1},
     {"inek1", &S::inek1},
     {"hayvan1bitti", &S::hayvan1bitti},
     {"arkaSepet1", &S::arkaSepet1}},
    {{"feedoran2", &S::feedoran2},
     {"feedtext2", &S::feedtext2},
     {"hayvan2", &S::hayvan2},
     {"sepet2", &S::sepet2},
     {"milkbox2", &S::milkbox2},
     {"inek2", &S::inek2},
     {"hayvan2bitti", &S::hayvan2bitti},
     {"arkaSepet2", &S::arkaSepet2}},
    {{"feedoran3", &S::feedoran3},
     {"feedtext3", &S::feedtext3},
     {"hayvan3", &S::hayvan3},
     {"sepet3", &S::sepet3},
     {"milkbox3", &S::milkbox3},
     {"inek3", &S::inek3},
     {"hayvan3bitti", &S::hayvan3bitti},
     {"arkaSepet3", &S::arkaSepet3}},
    {{"feedoran4", &S::feedoran4},
     {"feedtext4", &S::feedtext4},
     {"hayvan4", &S::hayvan4},
     {"sepet4", &S::sepet4},
     {"milkbox4", &S::milkbox4},
     {"inek4", &S::inek4},
     {"hayvan4bitti", &S::hayvan4bitti},
     {"arkaSepet4", &S::arkaSepet4}},
}};

template <class T>
T& SahneScripts::need(const PenField<otlak::Ref<T>>& f) const {
  // Applies the member pointer to this instance and passes the field's name along, so an unset
  // reference is reported by the name used in the level data.
  return required(*this, this->*f.member, f.name);
}

void SahneScripts::start() {
  // The flag is static and outlives a level, so a level left with the page open would otherwise
  // start the next one with it still set.
  taskPageAcikMi = false;
  // The method is found by this string, so renaming sutUret means changing it here too.
  invokeRepeating("sutUret", 0.1f, 3.0f);
}

// Every frame, in this order: the HUD follows the saved state, and the shapes follow the pens.
void SahneScripts::update() {
  showTaskAndSaleCounters();
  showBasketBottles();
  latchFedAnimals();
  mirrorUpgradeButtons();
  clampFullBag();
  showMilkCarried();
  showFeedProgress();
  showDonePens();
  showPricesAndLevels();
  colourDonePens();
  handleResetKey();
  showBagAndMoney();
  shapeBag();
  shapeAnimals();
  fillTroughs();
  startEating();
}

// tasks, sold milk
void SahneScripts::showTaskAndSaleCounters() {
  required(*this, mecvutTaskSayisiText, "mecvutTaskSayisiText").text =
      numberText(GameData::Mevcuttasksayisi);
  required(*this, sellText, "sellText").text =
      numberText(GameData::Satilansut) + "/" + numberText(GameData::kMilkToLeave);
  required(*this, slider, "slider").value = static_cast<float>(GameData::Satilansut);
}

// basket bottles, both ways
void SahneScripts::showBasketBottles() {
  for (const Pen& p : kPens) {
    const PenFields& f = kPenFields[p.number - 1];
    GameObject& basket = need(f.basket);
    const int milk = p.milk;
    // Milk 35 shows bottles 0, 1 and 2 and hides the rest; 90 or more shows all nine.
    for (int i = 0; i < kBasketBottles; ++i)
      otlak::requiredChild(*this, basket, i, f.basket.name).setActive(milk >= 10 * (i + 1));
  }
}

// fed-animal latches
void SahneScripts::latchFedAnimals() {
  for (const Pen& p : kPens) {
    bool& latch = this->*kPenFields[p.number - 1].latch.member;
    // Set once and not cleared here, so a pen goes on producing even if its feed later rises above
    // 0.
    if (!latch && p.feed == 0) latch = true;
  }
}

// upgrade buttons mirror the handlers' own test
void SahneScripts::mirrorUpgradeButtons() {
  // Money equal to the price is enough, matching the handler, which refuses only when money is
  // below it.
  required(*this, cantaUpgradeButton, "cantaUpgradeButton").interactable =
      GameData::Money >= GameData::Cantafiyat;
  required(*this, tirpanUpgradeButton, "tirpanUpgradeButton").interactable =
      GameData::Money >= GameData::Tirpanfiyat;
}

// bag-full clamp
void SahneScripts::clampFullBag() {
  otlak::Text& kup = required(*this, kupText, "kupText");
  // With a capacity of 50, a fill of 54.3 is cut to 50 and the text turns red. This writes the
  // shared state, not just the display.
  if (GameData::Otsayisi >= static_cast<float>(GameData::Cantalimit)) {
    GameData::Otsayisi = static_cast<float>(GameData::Cantalimit);
    kup.color = kRed;
  } else {
    kup.color = kWhite;
  }
}

// milk carried
void SahneScripts::showMilkCarried() {
  required(*this, sutText, "sutText").text = numberText(GameData::Sutsayisi.value());
}

// feed progress
void SahneScripts::showFeedProgress() {
  const std::string cap = std::to_string(gerekliYem);
  for (const Pen& p : kPens) {
    const int feed = p.feed;
    // With gerekliYem at 100 and 30 still needed, the text reads "70/100". At 0 or below this step
    // leaves the text to showDonePens, so the two do not overwrite each other.
    if (feed >= 1)
      need(kPenFields[p.number - 1].progress).text = std::to_string(gerekliYem - feed) + "/" + cap;
  }
}

// pen done (switched on only)
void SahneScripts::showDonePens() {
  const std::string cap = std::to_string(gerekliYem);
  for (const Pen& p : kPens) {
    if (p.feed <= 0) {
      const PenFields& f = kPenFields[p.number - 1];
      // The same text now counts the milk waiting in the pen instead of the feed given.
      need(f.progress).text = std::to_string(p.milk) + "/" + cap;
      need(f.caption).text = "COLLECT";
      need(f.milkbox).setActive(true);
    }
  }
}

// prices and levels
void SahneScripts::showPricesAndLevels() {
  required(*this, cantaFiyatText, "cantaFiyatText").text = numberText(GameData::Cantafiyat);
  required(*this, tirpanFiyatText, "tirpanFiyatText").text = numberText(GameData::Tirpanfiyat);
  required(*this, cantaLimitText, "cantaLimitText").text =
      "Capacity " + numberText(GameData::Cantalimit);
  required(*this, tirpanPowerText, "tirpanPowerText").text =
      "Power " + numberText(GameData::Tirpanpower);
}

// done colour
void SahneScripts::colourDonePens() {
  for (const Pen& p : kPens)
    if (p.feed == 0) need(kPenFields[p.number - 1].progress).color = kDoneGreen;
}

// developer reset key
void SahneScripts::handleResetKey() {
  if (input().keyPressed(otlak::Key::Delete)) {
    engine().settings().deleteAll();
    log().info("Deleted");
    // The fill is zeroed before showBagAndMoney runs, so the text already reads 0 in this frame.
    GameData::Otsayisi = 0.0f;
  }
}

// bag and money texts
void SahneScripts::showBagAndMoney() {
  // The fraction is dropped, not rounded: 49.9 of 50 shows "49 / 50", so the text does not claim a
  // full bag early.
  required(*this, kupText, "kupText").text =
      numberText(truncated(GameData::Otsayisi)) + " / " + numberText(GameData::Cantalimit);
  required(*this, moneyText, "moneyText").text = numberText(GameData::Money);
}

// the bag's shape shows last frame's fill
void SahneScripts::shapeBag() {
  GameObject& bag = required(*this, canta, "canta");
  // The stored percentage is applied first and recomputed afterwards. A fill of 25 with capacity
  // 50 gives 50, which reaches the model on the next frame.
  otlak::requiredComponent<otlak::MeshRenderer>(*this, bag, "canta")
      .setBlendShapeWeight(0, cantasayisi);
  cantasayisi = GameData::Otsayisi * 100.0f / static_cast<float>(GameData::Cantalimit);
}

// animal shapes follow the feed still needed
void SahneScripts::shapeAnimals() {
  for (const Pen& p : kPens) {
    const PenFields& f = kPenFields[p.number - 1];
    otlak::requiredComponent<otlak::MeshRenderer>(*this, need(f.animal), f.animal.name)
        .setBlendShapeWeight(0, static_cast<float>(p.feed));
  }
}

// troughs, by the first animal's name
void SahneScripts::fillTroughs() {
  // Animal 1 decides for all four pens. An object name other than these two leaves the troughs
  // untouched, so renaming it in the level changes what is drawn.
  const std::string& style = required(*this, hayvan1, "hayvan1").name();
  if (style == "cow") {
    for (const Pen& p : kPens) {
      const PenFields& f = kPenFields[p.number - 1];
      // The weight is the feed already given, the reverse of the animal's own shape, which uses
      // the feed still needed.
      otlak::requiredComponent<otlak::MeshRenderer>(*this, need(f.trough), f.trough.name)
          .setBlendShapeWeight(0, static_cast<float>(satSub(gerekliYem, p.feed)));
    }
  }
  if (style == "pengu") {
    for (const Pen& p : kPens) {
      const PenFields& f = kPenFields[p.number - 1];
      GameObject& trough = need(f.trough);
      const int feed = p.feed;
      // Stays -1 while more than 75 is needed, so no child is touched. Needing 60 switches on
      // child 3, 40 child 2, 20 child 1 and 0 child 0. Children shown earlier stay on, and a drop
      // from 80 straight to 40 passes over child 3.
      int stage = -1;
      if (feed >= 51 && feed <= 75)
        stage = 3;
      else if (feed >= 26 && feed <= 50)
        stage = 2;
      else if (feed >= 1 && feed <= 25)
        stage = 1;
      else if (feed <= 0)
        stage = 0;
      if (stage >= 0) otlak::requiredChild(*this, trough, stage, f.trough.name).setActive(true);
    }
  }
}

// eating starts with the first unit of feed
void SahneScripts::startEating() {
  for (const Pen& p : kPens) {
    if (p.feed < gerekliYem) {
      const PenFields& f = kPenFields[p.number - 1];
      otlak::requiredComponent<otlak::Animator>(*this, need(f.eater), f.eater.name)
          .setBool("otye", true);
    }
  }
}

// The price is checked again here, so the purchase does not depend on the button state, which is
// refreshed only once a frame.
void SahneScripts::cantaUpgrade() {
  if (GameData::Money < GameData::Cantafiyat) return;
  GameData::Cantalimit = satAdd(GameData::Cantalimit, 10);
  // Paid before the price rises: with 250 money and a price of 200, 50 is left and the next
  // upgrade costs 300.
  GameData::Money = satSub(GameData::Money, GameData::Cantafiyat);
  GameData::Cantafiyat = satAdd(GameData::Cantafiyat, 100);
  upgradeBought();
}

void SahneScripts::tirpanUpgrade() {
  if (GameData::Money < GameData::Tirpanfiyat) return;
  GameData::Tirpanpower = satAdd(GameData::Tirpanpower, 10);
  GameData::Money = satSub(GameData::Money, GameData::Tirpanfiyat);
  GameData::Tirpanfiyat = satAdd(GameData::Tirpanfiyat, 100);
  upgradeBought();
}

void SahneScripts::upgradeBought() {
  engine().audio().play2d("upgrade");
  engine().haptics().pulse(Buzz::kUpgradeMs);
}

// Runs on its own timer, so a newly fed pen gains its first milk at the next tick after its latch
// is set. A pen at gerekliYem is skipped and resumes once milk is taken out.
void SahneScripts::sutUret() {
  for (const Pen& p : kPens)
    if (this->*kPenFields[p.number - 1].latch.member && p.milk < gerekliYem) p.milk = p.milk + 1;
}

void SahneScripts::taskPageAc() {
  taskPageAcikMi = true;
  required(*this, taskPage, "taskPage").setActive(true);
  // Scheduled by name, and taskPageKapat cancels it with the same string, so the two must match.
  invoke("taskPageArkaAc", 0.5f);
}

void SahneScripts::taskPageKapat() {
  taskPageAcikMi = false;
  // A backdrop still on its way from an opening would appear over the closed page.
  cancelInvoke("taskPageArkaAc");
  required(*this, taskPage, "taskPage").setActive(false);
  required(*this, completedText, "completedText").setActive(false);
  required(*this, taskPageArka, "taskPageArka").setActive(false);
}

void SahneScripts::taskPageArkaAc() {
  required(*this, taskPageArka, "taskPageArka").setActive(true);
}
