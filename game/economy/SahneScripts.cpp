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

constexpr int kBasketBottles = 9;  // one bottle model per ten milk
constexpr int kTroughStages = 4;   // "pengu" troughs

template <class C>
C& componentOf(GameObject& obj, const char* field, const char* type) {
  C* c = obj.getComponent<C>();
  if (!c)
    throw std::runtime_error(std::string("\"") + field + "\" (" + obj.path() + ") has no " + type);
  return *c;
}

GameObject& childOf(GameObject& obj, int index, int needed, const char* field) {
  otlak::Transform* t = obj.transform().child(index);
  if (!t)
    throw std::runtime_error(std::string("\"") + field + "\" (" + obj.path() + ") has " +
                             std::to_string(obj.transform().childCount()) + " children; it needs " +
                             std::to_string(needed));
  return t->gameObject();
}

// Truncation toward zero without the undefined cast of NaN or of values beyond int's range.
std::int64_t truncated(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  if (t <= lo) return std::numeric_limits<std::int64_t>::min();
  if (t >= hi) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(t);
}

}  // namespace

struct SahneScripts::Pen {
  GameData::Int& feed;  // Hayvan<N>: feed still needed
  GameData::Int& milk;  // Sut<N>: milk waiting
  bool& latch;
  TextRef& progress;
  const char* progressName;
  TextRef& caption;
  const char* captionName;
  ObjectRef& milkbox;
  const char* milkboxName;
  ObjectRef& basket;
  const char* basketName;
  ObjectRef& trough;
  const char* troughName;
  ObjectRef& animal;
  const char* animalName;
  ObjectRef& eater;
  const char* eaterName;
};

SahneScripts::Pen SahneScripts::pen(int n) {
  switch (n) {
    case 1:
      return Pen{
          GameData::Hayvan1, GameData::Sut1, hayvan1bitti, feedoran1,  "feedoran1",  feedtext,
          "feedtext",        milkbox1,       "milkbox1",   arkaSepet1, "arkaSepet1", sepet1,
          "sepet1",          hayvan1,        "hayvan1",    inek1,      "inek1"};
    case 2:
      return Pen{
          GameData::Hayvan2, GameData::Sut2, hayvan2bitti, feedoran2,  "feedoran2",  feedtext2,
          "feedtext2",       milkbox2,       "milkbox2",   arkaSepet2, "arkaSepet2", sepet2,
          "sepet2",          hayvan2,        "hayvan2",    inek2,      "inek2"};
    case 3:
      return Pen{
          GameData::Hayvan3, GameData::Sut3, hayvan3bitti, feedoran3,  "feedoran3",  feedtext3,
          "feedtext3",       milkbox3,       "milkbox3",   arkaSepet3, "arkaSepet3", sepet3,
          "sepet3",          hayvan3,        "hayvan3",    inek3,      "inek3"};
    default:
      return Pen{
          GameData::Hayvan4, GameData::Sut4, hayvan4bitti, feedoran4,  "feedoran4",  feedtext4,
          "feedtext4",       milkbox4,       "milkbox4",   arkaSepet4, "arkaSepet4", sepet4,
          "sepet4",          hayvan4,        "hayvan4",    inek4,      "inek4"};
  }
}

void SahneScripts::start() {
  taskPageAcikMi = false;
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
  required(*this, sellText, "sellText").text = numberText(GameData::Satilansut) + "/100";
  required(*this, slider, "slider").value = static_cast<float>(GameData::Satilansut);
}

// basket bottles, both ways
void SahneScripts::showBasketBottles() {
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    GameObject& basket = required(*this, p.basket, p.basketName);
    const int milk = p.milk;
    for (int i = 0; i < kBasketBottles; ++i)
      childOf(basket, i, kBasketBottles, p.basketName).setActive(milk >= 10 * (i + 1));
  }
}

// fed-animal latches
void SahneScripts::latchFedAnimals() {
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    if (!p.latch && p.feed == 0) p.latch = true;
  }
}

// upgrade buttons mirror the handlers' own test
void SahneScripts::mirrorUpgradeButtons() {
  required(*this, cantaUpgradeButton, "cantaUpgradeButton").interactable =
      GameData::Money >= GameData::Cantafiyat;
  required(*this, tirpanUpgradeButton, "tirpanUpgradeButton").interactable =
      GameData::Money >= GameData::Tirpanfiyat;
}

// bag-full clamp
void SahneScripts::clampFullBag() {
  otlak::Text& kup = required(*this, kupText, "kupText");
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
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    const int feed = p.feed;
    if (feed >= 1)
      required(*this, p.progress, p.progressName).text =
          std::to_string(gerekliYem - feed) + "/" + cap;
  }
}

// pen done (switched on only)
void SahneScripts::showDonePens() {
  const std::string cap = std::to_string(gerekliYem);
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    if (p.feed <= 0) {
      required(*this, p.progress, p.progressName).text = std::to_string(p.milk) + "/" + cap;
      required(*this, p.caption, p.captionName).text = "COLLECT";
      required(*this, p.milkbox, p.milkboxName).setActive(true);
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
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    if (p.feed == 0) required(*this, p.progress, p.progressName).color = kDoneGreen;
  }
}

// developer reset key
void SahneScripts::handleResetKey() {
  if (input().keyPressed(otlak::Key::Delete)) {
    engine().settings().deleteAll();
    log().info("Deleted");
    GameData::Otsayisi = 0.0f;
  }
}

// bag and money texts
void SahneScripts::showBagAndMoney() {
  required(*this, kupText, "kupText").text =
      numberText(truncated(GameData::Otsayisi)) + " / " + numberText(GameData::Cantalimit);
  required(*this, moneyText, "moneyText").text = numberText(GameData::Money);
}

// the bag's shape shows last frame's fill
void SahneScripts::shapeBag() {
  GameObject& bag = required(*this, canta, "canta");
  componentOf<otlak::MeshRenderer>(bag, "canta", "MeshRenderer")
      .setBlendShapeWeight(0, cantasayisi);
  cantasayisi = GameData::Otsayisi * 100.0f / static_cast<float>(GameData::Cantalimit);
}

// animal shapes follow the feed still needed
void SahneScripts::shapeAnimals() {
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    componentOf<otlak::MeshRenderer>(required(*this, p.animal, p.animalName), p.animalName,
                                     "MeshRenderer")
        .setBlendShapeWeight(0, static_cast<float>(p.feed));
  }
}

// troughs, by the first animal's name
void SahneScripts::fillTroughs() {
  const std::string& style = required(*this, hayvan1, "hayvan1").name();
  if (style == "cow") {
    for (int n = 1; n <= 4; ++n) {
      Pen p = pen(n);
      componentOf<otlak::MeshRenderer>(required(*this, p.trough, p.troughName), p.troughName,
                                       "MeshRenderer")
          .setBlendShapeWeight(0, static_cast<float>(satSub(gerekliYem, p.feed)));
    }
  }
  if (style == "pengu") {
    for (int n = 1; n <= 4; ++n) {
      Pen p = pen(n);
      GameObject& trough = required(*this, p.trough, p.troughName);
      const int feed = p.feed;
      int stage = -1;
      if (feed >= 51 && feed <= 75)
        stage = 3;
      else if (feed >= 26 && feed <= 50)
        stage = 2;
      else if (feed >= 1 && feed <= 25)
        stage = 1;
      else if (feed <= 0)
        stage = 0;
      if (stage >= 0) childOf(trough, stage, kTroughStages, p.troughName).setActive(true);
    }
  }
}

// eating starts with the first unit of feed
void SahneScripts::startEating() {
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    if (p.feed < gerekliYem)
      componentOf<otlak::Animator>(required(*this, p.eater, p.eaterName), p.eaterName, "Animator")
          .setBool("otye", true);
  }
}

void SahneScripts::cantaUpgrade() {
  if (GameData::Money < GameData::Cantafiyat) return;
  GameData::Cantalimit = satAdd(GameData::Cantalimit, 10);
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

void SahneScripts::sutUret() {
  for (int n = 1; n <= 4; ++n) {
    Pen p = pen(n);
    if (p.latch && p.milk < gerekliYem) p.milk = p.milk + 1;
  }
}

void SahneScripts::taskPageAc() {
  taskPageAcikMi = true;
  required(*this, taskPage, "taskPage").setActive(true);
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
