// What the game puts in a program: every component of the farm with its level fields, dump-only
// values and methods, and what each engine sets up for the game (the saved values' binding, the
// dump sections of the saved values and the statics, the pool registry's cleanup).

#include "game/GameModule.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/level/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/devtools/Screenshot.h"
#include "game/economy/MilkBottleScript.h"
#include "game/economy/SahneScripts.h"
#include "game/economy/Tasks.h"
#include "game/gathering/AgacKod.h"
#include "game/gathering/BalikKod.h"
#include "game/gathering/BaltaKod.h"
#include "game/gathering/CantayaGel.h"
#include "game/gathering/GrassKod.h"
#include "game/gathering/HavuzKod.h"
#include "game/gathering/OltaKod.h"
#include "game/gathering/OndekiCollider.h"
#include "game/gathering/SacilanOt.h"
#include "game/gathering/nesnegit.h"
#include "game/hints/FeedbackPops.h"
#include "game/hints/FirstRunHints.h"
#include "game/player/CameraFollow.h"
#include "game/player/PlayerController.h"
#include "game/pool/DelayedDespawn.h"
#include "game/pool/DespawnExample.h"
#include "game/pool/ExampleSpawning.h"
#include "game/pool/KobbelManager.h"
#include "game/pool/KobbelPool.h"
#include "game/startup/BaslangicLevel.h"
#include "game/startup/feysbuk.h"
#include "game/state/GameData.h"

namespace {

using namespace otlak;

// ---- one registration function per folder ----

void registerDevtools(Registry& registry) {
  // A field() entry takes a member pointer, which can be both read and written, so level data can
  // set supersize. A dumpOnly() entry takes a function of a const object, so shotindex can be
  // reported but not set through this registration.
  registry.add<Screenshot>("Screenshot")
      .dumpOnly("shotindex", [](const Screenshot& s) { return s.shotindex; })
      .field("supersize", &Screenshot::supersize);
}

void registerEconomy(Registry& registry) {
  // The lambda spells out its json return type because its two returns, nullptr and a path, have
  // different types from which no common one could be deduced.
  registry.add<MilkBottleScript>("MilkBottleScript")
      .dumpOnly("cocuk", [](const MilkBottleScript& m) -> nlohmann::json {
        // Without this check path() would be called on an unset cocuk; the dump shows null
        // instead.
        if (!m.cocuk) return nullptr;
        return m.cocuk->path();
      });

  // The per-pen fields come from SahneScripts::kPenFields, in the order of the rows here.
  using S = SahneScripts;
  // The builder is kept in a named variable because the per-pen loops break up what is a single
  // chain for the other components. Later calls on it keep adding to the same SahneScripts
  // registration.
  auto hud = registry.add<S>("SahneScripts");
  // The argument picks one column of the pen table, such as progress or animal, and the lambda
  // registers that column for each row. It is generic because columns may hold member pointers of
  // different types. With three rows, one perPen call makes three field() calls, each using the
  // level key and the member stored in that row.
  const auto perPen = [&hud](auto S::PenFields::*kind) {
    for (const S::PenFields& p : S::kPenFields) hud.field((p.*kind).name, (p.*kind).member);
  };
  hud.field("kupText", &S::kupText).field("moneyText", &S::moneyText).field("sutText", &S::sutText);
  // Plain fields and pen columns alternate from here on, so a column's fields for the successive
  // pens are registered together before the next column starts. A new row in kPenFields needs no
  // change here, but a new column needs its own perPen call.
  perPen(&S::PenFields::progress);
  perPen(&S::PenFields::caption);
  hud.field("sellText", &S::sellText).field("canta", &S::canta);
  perPen(&S::PenFields::animal);
  perPen(&S::PenFields::trough);
  perPen(&S::PenFields::milkbox);
  perPen(&S::PenFields::eater);
  hud.field("cantasayisi", &S::cantasayisi)
      .field("cantaUpgradeButton", &S::cantaUpgradeButton)
      .field("tirpanUpgradeButton", &S::tirpanUpgradeButton)
      .field("cantaFiyatText", &S::cantaFiyatText)
      .field("cantaLimitText", &S::cantaLimitText)
      .field("tirpanFiyatText", &S::tirpanFiyatText)
      .field("tirpanPowerText", &S::tirpanPowerText);
  perPen(&S::PenFields::latch);
  perPen(&S::PenFields::basket);
  hud.field("slider", &S::slider)
      .field("mecvutTaskSayisiText", &S::mecvutTaskSayisiText)
      .field("taskPage", &S::taskPage)
      .field("completedText", &S::completedText)
      .field("taskPageArka", &S::taskPageArka)
      .method("cantaUpgrade", &S::cantaUpgrade)
      .method("tirpanUpgrade", &S::tirpanUpgrade)
      .method("sutUret", &S::sutUret)
      .method("taskPageAc", &S::taskPageAc)
      .method("taskPageKapat", &S::taskPageKapat)
      .method("taskPageArkaAc", &S::taskPageArkaAc);

  // The task1bitti to task3bitti flags and toplamRewardMiktari are run-time results, so they are
  // dumped without being level fields. The task1gereken to task3gereken values, by contrast, can
  // be set by a level.
  registry.add<Tasks>("Tasks")
      .field("Task1Progress", &Tasks::Task1Progress)
      .field("Task2Progress", &Tasks::Task2Progress)
      .field("Task3Progress", &Tasks::Task3Progress)
      .field("RewardText", &Tasks::RewardText)
      .field("star1", &Tasks::star1)
      .field("completed1", &Tasks::completed1)
      .field("star2", &Tasks::star2)
      .field("completed2", &Tasks::completed2)
      .field("star3", &Tasks::star3)
      .field("completed3", &Tasks::completed3)
      .field("getRewardButton", &Tasks::getRewardButton)
      .field("taskPage", &Tasks::taskPage)
      .field("completedText", &Tasks::completedText)
      .field("taskPageArka", &Tasks::taskPageArka)
      .field("task1gereken", &Tasks::task1gereken)
      .field("task2gereken", &Tasks::task2gereken)
      .field("task3gereken", &Tasks::task3gereken)
      .field("gorevBasinaReward", &Tasks::gorevBasinaReward)
      .dumpOnly("task1bitti", [](const Tasks& t) { return nlohmann::json(t.task1bitti); })
      .dumpOnly("task2bitti", [](const Tasks& t) { return nlohmann::json(t.task2bitti); })
      .dumpOnly("task3bitti", [](const Tasks& t) { return nlohmann::json(t.task3bitti); })
      .dumpOnly("toplamRewardMiktari",
                [](const Tasks& t) { return nlohmann::json(t.toplamRewardMiktari); })
      .method("GetReward", &Tasks::GetReward)
      .method("taskArkaAc", &Tasks::taskArkaAc);
}

void registerGathering(Registry& registry) {
  registry.add<AgacKod>("AgacKod")
      .field("agacpref", &AgacKod::agacpref)
      .method("ilkNesneGecik", &AgacKod::ilkNesneGecik)
      .method("ikinciNesneGecik", &AgacKod::ikinciNesneGecik);

  // The dump keys are independent of the accessors behind them: "randomtime" reads waitTime() and
  // "timer" reads elapsed(). Renaming an accessor leaves the dump unchanged, while renaming a key
  // changes what readers of the dump must look for.
  registry.add<BalikKod>("BalikKod")
      .dumpOnly("randomtime", [](const BalikKod& b) { return nlohmann::json(b.waitTime()); })
      .dumpOnly("timer", [](const BalikKod& b) { return nlohmann::json(b.elapsed()); });

  // The level key of `type` is "spawnType": "type" names the component in level data.
  registry.add<BaltaKod>("BaltaKod")
      .field("stickmanAnim", &BaltaKod::stickmanAnim)
      .field("spawnType", &BaltaKod::type);

  registry.add<CantayaGel>("CantayaGel");

  registry.add<GrassKod>("GrassKod")
      .dumpOnly("kesildi", [](const GrassKod& g) { return g.kesildiValue(); })
      .method("ilkNesneGecik", &GrassKod::ilkNesneGecik)
      .method("ikinciNesneGecik", &GrassKod::ikinciNesneGecik);

  // HavuzKod offers no level fields here; its four entries only report state. "havuz" is the
  // depletion being shown and "mavuz" the one it is aimed at, so the two keys may differ in the
  // same dump.
  registry.add<HavuzKod>("HavuzKod")
      .dumpOnly("havuz", [](const HavuzKod& h) { return nlohmann::json(h.shownDepletion()); })
      .dumpOnly("mavuz", [](const HavuzKod& h) { return nlohmann::json(h.targetDepletion()); })
      .dumpOnly("mavuzBitti", [](const HavuzKod& h) { return nlohmann::json(h.depleted()); })
      .dumpOnly("timer", [](const HavuzKod& h) { return nlohmann::json(h.secondsClosed()); });

  registry.add<OltaKod>("OltaKod")
      .field("stickmanAnim", &OltaKod::stickmanAnim)
      .field("type", &OltaKod::type);

  registry.add<OndekiCollider>("OndekiCollider")
      .field("balta", &OndekiCollider::balta)
      .field("baltasap", &OndekiCollider::baltasap)
      .field("stickman", &OndekiCollider::stickman)
      .field("agac", &OndekiCollider::agac)
      .dumpOnly("vuruyorMu", [](const OndekiCollider& c) { return c.vuruyorMuValue(); })
      .dumpOnly("vuruyorMuBalik", [](const OndekiCollider& c) { return c.vuruyorMuBalikValue(); })
      .dumpOnly("hangiCiftlik", [](const OndekiCollider& c) { return c.hangiCiftlikValue(); });

  registry.add<SacilanOt>("SacilanOt")
      .dumpOnly("randomint", [](const SacilanOt& s) { return s.randomintValue(); })
      .method("sirtagel", &SacilanOt::sirtagel);

  // As with cocuk above, the explicit json return type lets one lambda yield either null for an
  // unset sepet or the path of the object it refers to.
  registry.add<nesnegit>("nesnegit").dumpOnly("sepet", [](const nesnegit& n) -> nlohmann::json {
    if (!n.sepet) return nullptr;
    return n.sepet->path();
  });
}

void registerHints(Registry& registry) {
  registry.add<FeedbackPops>("FeedbackPops")
      .field("pops", &FeedbackPops::pops)
      .field("coins", &FeedbackPops::coins)
      .field("stars", &FeedbackPops::stars)
      .field("counter", &FeedbackPops::counter)
      .field("counterText", &FeedbackPops::counterText)
      .field("pieces", &FeedbackPops::pieces)
      .field("bagIcon", &FeedbackPops::bagIcon)
      .field("bagFill", &FeedbackPops::bagFill)
      .dumpOnly("livePops", [](const FeedbackPops& f) { return f.livePops(); });
  registry.add<FirstRunHints>("FirstRunHints")
      .field("hand", &FirstRunHints::hand)
      .field("finger", &FirstRunHints::finger)
      .field("edge", &FirstRunHints::edge)
      .field("edgeGlyph", &FirstRunHints::edgeGlyph)
      .field("arrow", &FirstRunHints::arrow)
      .field("marker", &FirstRunHints::marker)
      .dumpOnly("shown", [](const FirstRunHints& h) { return h.shown(); });
}

void registerPlayer(Registry& registry) {
  registry.add<CameraFollow>("CameraFollow")
      .field("Target", &CameraFollow::Target)
      .field("camTransform", &CameraFollow::camTransform)
      .field("Offset", &CameraFollow::Offset)
      .field("SmoothTime", &CameraFollow::SmoothTime)
      .field("velocity", &CameraFollow::velocity);

  // Working state such as timer, invokeBasladi and the gidecekOtSpawnOldu flags is registered as
  // level fields too, so a level can give it a starting value. The class's statics are not among
  // these fields; install() dumps them in the "statics" section.
  registry.add<PlayerController>("PlayerController")
      .field("dragSpeed", &PlayerController::dragSpeed)
      .field("rotationSpeed", &PlayerController::rotationSpeed)
      .field("dragOrigin", &PlayerController::dragOrigin)
      .field("cameraDragging", &PlayerController::cameraDragging)
      .field("rotationSpeed2", &PlayerController::rotationSpeed2)
      .field("upgradePage", &PlayerController::upgradePage)
      .field("gidecekOt", &PlayerController::gidecekOt)
      .field("gidecekOtlar", &PlayerController::gidecekOtlar)
      .field("gidecekOtSpawnOldu", &PlayerController::gidecekOtSpawnOldu)
      .field("gidecekOtSpawnOldu1", &PlayerController::gidecekOtSpawnOldu1)
      .field("invokeBasladi", &PlayerController::invokeBasladi)
      .field("upgradeAcik", &PlayerController::upgradeAcik)
      .field("buttonaDegiyor", &PlayerController::buttonaDegiyor)
      .field("sutKolisi", &PlayerController::sutKolisi)
      .field("slider", &PlayerController::slider)
      .field("nextLevelArea", &PlayerController::nextLevelArea)
      .field("yer1", &PlayerController::yer1)
      .field("timer", &PlayerController::timer)
      .method("gidecekOtSpawn", &PlayerController::gidecekOtSpawn)
      .method("gidecekOtSpawn1", &PlayerController::gidecekOtSpawn1)
      .method("upgradeXButton", &PlayerController::upgradeXButton)
      .method("sellexit", &PlayerController::sellexit);
}

void registerPool(Registry& registry) {
  registry.add<DelayedDespawn>("DelayedDespawn");

  registry.add<DespawnExample>("DespawnExample")
      .dumpOnly("randomtime", [](const DespawnExample& d) { return d.randomtimeValue(); })
      .dumpOnly("timer", [](const DespawnExample& d) { return d.timerValue(); });

  // The level key is "spawnType": "type" names the component in level data.
  registry.add<ExampleSpawning>("ExampleSpawning").field("spawnType", &ExampleSpawning::type);

  // Dumps the keys of the pools, or null while built() is false. The guard keeps a dump from
  // calling KobbelPools() before the manager is built. The const_cast is there because the dump
  // function receives a const object, while that accessor is called on a mutable one.
  registry.add<KobbelManager>("KobbelManager").dumpOnly("KobbelPools", [](const KobbelManager& m) {
    if (!m.built()) return nlohmann::json();
    return nlohmann::json(const_cast<KobbelManager&>(m).KobbelPools().keys());
  });

  registry.add<KobbelPool>("KobbelPool")
      .field("templateSpawns", &KobbelPool::templateSpawns)
      .dumpOnly("spawns", [](const KobbelPool& p) {
        // Starting from an explicit object makes a pool without spawns dump as {} and not as null.
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [name, members] : p.spawns) {
          int free = 0;
          // Free means that the reference still resolves and the object's own active flag is off.
          // An empty reference counts as a member but not as free: five members, of which one is
          // gone, two are active and two inactive, give members 5 and free 2.
          for (const ObjectRef& m : members)
            if (m && !m->activeSelf()) ++free;
          j[name] = {{"members", members.size()}, {"free", free}};
        }
        return j;
      });
}

void registerStartup(Registry& registry) {
  registry.add<BaslangicLevel>("BaslangicLevel");

  registry.add<feysbuk>("feysbuk");
}

void registerState(Registry& registry) {
  // No level of the game creates one, but a level may carry it; an instance has no state.
  registry.add<GameData>("GameData");
}

// The single registration entry point given to the engine module. A component added to one of the
// folder functions is picked up through it, but a new folder function must also be called here or
// its types stay unregistered.
void registerGameTypes(Registry& registry) {
  registerDevtools(registry);
  registerEconomy(registry);
  registerGathering(registry);
  registerHints(registry);
  registerPlayer(registry);
  registerPool(registry);
  registerStartup(registry);
  registerState(registry);
}

// The dump functions capture nothing and read static state when they are called, so a dump shows
// the values of that moment and not those at install time. Because the state is static, several
// engines in one program would report the same values.
void install(Engine& engine) {
  GameData::bind(engine);
  engine.addDumpSection("gameData", [] {
    nlohmann::json j = nlohmann::json::object();
    // The visitor is generic so that properties of different value types can share it. Keys must
    // be unique, since a second property with the same key would overwrite the first in the
    // object.
    GameData::forEachProperty([&j](const auto& p) { j[p.key()] = p.value(); });
    return j;
  });
  // Every shared static of the game, by "Class.field".
  engine.addDumpSection("statics", [] {
    // The json library turns this list into an object only because each element is a pair that
    // starts with a string; one entry of another shape would make the whole value an array. The
    // keys are written by hand, so renaming a static means changing its key too.
    return nlohmann::json{{"PlayerController.kosuyorMu", PlayerController::kosuyorMu},
                          {"PlayerController.hangiFeed", PlayerController::hangiFeed},
                          {"PlayerController.levelGecteMi", PlayerController::levelGecteMi},
                          {"SahneScripts.gerekliYem", SahneScripts::gerekliYem},
                          {"SahneScripts.taskPageAcikMi", SahneScripts::taskPageAcikMi}};
  });
}

// Undoes the GameData binding and drops what KobbelManager keeps for this engine's scene. It asks
// the engine for that scene, so it has to run while the scene still exists. The dump sections need
// no cleanup here, as their functions hold no reference to the engine.
void uninstall(Engine& engine) {
  GameData::unbind(engine);
  KobbelManager::forget(engine.scene());
}

}  // namespace

// The module is built on the first call and lives until the program ends, so callers may keep the
// reference. Its entries are positional: name, type registration, install, uninstall.
const otlak::EngineModule& gameModule() {
  static const otlak::EngineModule module{"game", registerGameTypes, install, uninstall};
  return module;
}
