// Level and template loading: fields by kind, references, templates, clones, and the errors
// that name file, pointer and what was expected.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/level/LevelError.h"
#include "engine/level/LevelLoader.h"
#include "engine/level/Registry.h"
#include "support/TestSupport.h"

namespace {

// Writes level and template JSON into a temporary assets directory, loads it through the engine,
// and checks either the resulting scene or the text of the LevelError. Holder gives the loader a
// component with many kinds of field, and registerHolder ties its members to the JSON keys the
// levels use. The fixture puts the Crate template on disk before it builds the engine. Levels that
// must fail go through loadError, which turns the exception into a string for the case tables, and
// each table checks that the level loaded before is still in place. The last tests compare
// loadLevel, which waits for the next frame, with loadLevelNow.
enum class Mode { Off, On, Auto };
// Names stand in enumerator order (Off 0, On 1, Auto 2), so a new enumerator needs its name at the
// same position. The array is static because the span only points at it.
[[maybe_unused]] std::span<const char* const> otlakEnumNames(Mode) {
  static const char* const names[] = {"Off", "On", "Auto"};
  return names;
}

// Element type of Holder::entries, so a list of structs, each with a template reference inside, is
// loaded too.
struct Entry {
  std::string name;
  int amount = 0;
  otlak::TemplateRef tmpl;
  // The JSON key is "template" while the member is tmpl, since template is a C++ keyword.
  static void reflect(otlak::StructFields<Entry>& f) {
    f.field("name", &Entry::name).field("amount", &Entry::amount).field("template", &Entry::tmpl);
  }
};

class Holder : public otlak::Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  otlak::Vec3 offset{0};
  Mode mode = Mode::Off;
  // Written in JSON as an object path: "/b/inner" starts at the scene root, "./kid" at the object
  // that carries the component.
  otlak::ObjectRef target;
  // JSON gives the path of an object, but the reference resolves to the Holder on it; loading
  // fails if that object has none.
  otlak::Ref<Holder> peer;
  otlak::TemplateRef crate;
  std::vector<otlak::ObjectRef> list;
  std::vector<Entry> entries;
  // Not registered as a field, so only awake() sets it.
  bool targetSetAtAwake = false;
  // Records whether target was already resolved at this moment. A check after the load could not
  // tell a reference set before awake from one set later.
  void awake() override { targetSetAtAwake = static_cast<bool>(target); }
};
}  // namespace

// Listed in tests/engine/SuiteModules.cpp.
void registerHolder(otlak::Registry& registry) {
  // These strings are the keys accepted in level JSON and reappear in error pointers such as
  // /objects/0/components/0/count, so renaming one means changing the levels and the expected
  // messages below.
  registry.add<Holder>("Holder")
      .field("flag", &Holder::flag)
      .field("count", &Holder::count)
      .field("speed", &Holder::speed)
      .field("label", &Holder::label)
      .field("offset", &Holder::offset)
      .field("mode", &Holder::mode)
      .field("target", &Holder::target)
      .field("peer", &Holder::peer)
      .field("crate", &Holder::crate)
      .field("list", &Holder::list)
      .field("entries", &Holder::entries);
}

namespace {

class LevelLoaderTest : public ::testing::Test {
 protected:
  // Declared before fx because members are destroyed in reverse order: the engine goes first, then
  // the directory it reads from.
  otlak::test::TempDir assets;
  std::unique_ptr<otlak::test::EngineFixture> fx;
  void SetUp() override {
    // Crate's target is the relative path "./lid", so every instance should point at its own lid;
    // the tests below rely on this.
    otlak::test::writeFile(assets / "templates/Crate.json", R"({"name": "Crate", "tag": "Box",
      "components": [{"type": "Holder", "count": 3, "target": "./lid"}],
      "children": [{"name": "lid", "position": [0, 1, 0]}]})");
    otlak::EngineDef def;
    def.assetsDir = assets.path();
    fx = std::make_unique<otlak::test::EngineFixture>(std::move(def));
  }
  // Saves the JSON as levels/<name>.json, loads it at once and returns the error text. A level
  // that loads gives an empty string, which contains none of the expected fragments and so fails
  // the caller's check. Exceptions other than LevelError pass through and fail the test.
  std::string loadError(const std::string& levelJson, const std::string& name = "bad") {
    otlak::test::writeFile(assets / ("levels/" + name + ".json"), levelJson);
    try {
      fx->engine().loadLevelNow(name);
    } catch (const otlak::LevelError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(LevelLoaderTest, FieldsReferencesAndTemplates) {
  // Object "a" refers to "/b" and "/b/inner", which come later in the list, so references can
  // resolve only once the objects exist. Override keys are paths inside the template: "lid" is the
  // child and "." the template's root.
  fx->load(R"({"objects": [
    {"name": "a", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [{"type": "Holder",
      "flag": true, "count": 7, "speed": 2.5, "label": "hi", "offset": [1, 0, -1], "mode": "Auto",
      "target": "/b/inner", "peer": "/b", "crate": "template:Crate", "list": ["/b", "./kid"],
      "entries": [{"name": "Ot", "amount": 4, "template": "template:Crate"}]}],
      "children": [{"name": "kid"}]},
    {"name": "b", "components": [{"type": "Holder"}], "children": [{"name": "inner"}]},
    {"template": "Crate", "name": "crate2", "position": [5, 0, 0],
      "overrides": {"lid": {"active": false}, ".": {"components": {"Holder": {"count": 9}}}}}]})");
  auto& h = fx->component<Holder>("/a");
  EXPECT_TRUE(h.flag);
  EXPECT_EQ(h.count, 7);
  EXPECT_FLOAT_EQ(h.speed, 2.5f);
  EXPECT_EQ(h.label, "hi");
  EXPECT_EQ(h.offset, otlak::Vec3(1, 0, -1));
  EXPECT_EQ(h.mode, Mode::Auto);
  EXPECT_EQ(h.target.get(), &fx->find("/b/inner"));
  EXPECT_TRUE(h.targetSetAtAwake) << "references resolve before any awake";
  EXPECT_EQ(h.peer.get(), &fx->component<Holder>("/b"));
  ASSERT_EQ(h.list.size(), 2u);
  EXPECT_EQ(h.list[1].get(), &fx->find("/a/kid"));
  ASSERT_EQ(h.entries.size(), 1u);
  EXPECT_EQ(h.entries[0].amount, 4);
  EXPECT_TRUE(h.entries[0].tmpl.valid());
  EXPECT_NEAR(fx->find("/a").transform().eulerAngles().y, 90.0f, 1e-3);
  auto& crate2 = fx->component<Holder>("/crate2");
  // The override's 9 replaces the template's 3.
  EXPECT_EQ(crate2.count, 9);
  EXPECT_FALSE(fx->find("/crate2/lid").activeSelf());
  // target was not overridden, so the template's "./lid" still applies and lands on this
  // instance's lid.
  EXPECT_EQ(crate2.target.get(), &fx->find("/crate2/lid"));

  // Instantiating the template and cloning a scene object both give their own references.
  auto& c = fx->scene().instantiate(h.crate, otlak::Vec3(0, 5, 0), otlak::kIdentityRotation);
  EXPECT_EQ(c.tag(), "Box");
  EXPECT_EQ(c.transform().position(), otlak::Vec3(0, 5, 0));
  // Crate.json gives lid no Holder, so the conditional yields the address of the new instance's
  // own lid.
  EXPECT_EQ(c.getComponent<Holder>()->target.get(),
            c.transform().child(0)->gameObject().getComponent<Holder>()
                ? nullptr
                : &c.transform().child(0)->gameObject());
  // The source is a live object with overrides applied, so the copy must carry count 9 and the
  // inactive lid, not the template's 3 and an active one.
  auto& copy =
      fx->scene().clone(fx->find("/crate2"), otlak::Vec3(9, 0, 0), otlak::kIdentityRotation);
  EXPECT_EQ(copy.getComponent<Holder>()->count, 9);
  // The reference must move to the copy's lid; pointing at /crate2/lid would tie the two objects
  // together.
  EXPECT_EQ(copy.getComponent<Holder>()->target.get(), &copy.transform().child(0)->gameObject());
  EXPECT_FALSE(copy.transform().child(0)->gameObject().activeSelf());
}

TEST_F(LevelLoaderTest, ErrorsNameFilePointerAndExpectation) {
  // The baseline that each refused level must leave untouched.
  fx->load(R"({"objects": [{"name": "keep"}]})", "good");
  struct Case {
    const char* level;
    const char* fragment;
  };
  // Pointers count from zero: /objects/0/children/0/position is the position of the first child of
  // the first object.
  const Case cases[] = {
      {R"({"objects": [{"name": "a", "components": [{"type": "Holder", "count": "x"}]}]})",
       "/objects/0/components/0/count: expected an integer, found a string"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Holder", "nope": 1}]}]})",
       "/objects/0/components/0/nope: unknown field \"nope\" of Holder"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
       "/objects/0/components/0/type: unknown component type \"Nope\""},
      {R"({"objects": [{"name": "a", "components": [{"type": "Holder", "target": "/missing"}]}]})",
       "/objects/0/components/0/target: no object at path \"/missing\""},
      {R"({"objects": [{"name": "a", "children": [{"name": "b", "position": [1, 2]}]}]})",
       "/objects/0/children/0/position: expected an array of 3 numbers"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Holder", "mode": "Sideways"}]}]})",
       "expected one of Off, On, Auto"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Holder", "peer": "/b"}]}, {"name": "b"}]})",
       "the object has no component of the referenced type"},
      {R"({"objects": [{"template": "Nope"}]})", "/objects/0/template: no template named \"Nope\""},
      {R"({"objects": [{"name": "a", "colour": 1}]})", "/objects/0/colour: unknown key \"colour\""},
      {R"({"objects": [{"tag": "x"}]})", "/objects/0: an object needs a \"name\""},
      {R"({"objects": [)", "not valid JSON"},
      {R"({"things": []})", "expected a level object with an \"objects\" array"},
  };
  for (const auto& c : cases) {
    const std::string err = loadError(c.level);
    EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.fragment), std::string::npos)
        << "got: " << err << "\nwanted: " << c.fragment;
    // The scene that was there stays, whole.
    EXPECT_EQ(fx->engine().currentLevel(), "good");
    EXPECT_NE(fx->scene().find("/keep"), nullptr);
    // A count of 1 also rules out leftovers of the failed load, such as a half-built "a", which
    // looking up /keep would not notice.
    EXPECT_EQ(fx->scene().objectCount(), 1u);
  }
}

// Files that used to crash, hang or lose the error's place: each is refused with the file and the
// pointer where it went wrong, and the scene that was there stays.
TEST_F(LevelLoaderTest, HostileFilesAreRefusedNamingFileAndPointer) {
  fx->load(R"({"objects": [{"name": "keep"}]})", "good");
  otlak::test::writeFile(
      assets / "templates/BadT.json",
      R"({"name": "b", "components": [{"type": "MeshRenderer", "color": null}]})");
  // LoopA and LoopB contain each other. The error is expected in LoopB.json, where the reference
  // back to LoopA closes the circle.
  otlak::test::writeFile(assets / "templates/LoopA.json",
                         R"({"name": "a", "children": [{"template": "LoopB"}]})");
  otlak::test::writeFile(assets / "templates/LoopB.json",
                         R"({"name": "b", "children": [{"template": "LoopA"}]})");
  otlak::test::writeFile(assets / "templates/Outer.json",
                         R"({"name": "o", "children": [{"template": "Gone"}]})");
  std::string deep, comps;
  // A hundred wrappers around the leaf make 101 nested objects, well past the limit of 64; the
  // second loop closes each wrapper's array and object.
  for (int i = 0; i < 100; ++i) deep += R"({"name": "a", "children": [)";
  deep += R"({"name": "leaf"})";
  for (int i = 0; i < 100; ++i) deep += "]}";
  // Sixty-five components, so the first one over the limit has index 64, the index the expected
  // pointer ends in.
  for (int i = 0; i < 65; ++i) comps += std::string(i ? ", " : "") + R"({"type": "Holder"})";
  struct Case {
    // Strings rather than const char*, because some levels are concatenated here and a pointer
    // into the temporary would dangle.
    std::string level;
    std::string fragment;
  };
  // The numbers fail at different bounds: 1e999 is too large even for a double, 1e39 fits a double
  // but exceeds the float maximum of about 3.4e38, and 18446744073709551615 is 2^64 - 1, too wide
  // for 32 bits. The byte \xff never occurs in UTF-8; that case uses an ordinary literal because a
  // raw one would keep the escape as text.
  const Case cases[] = {
      // An error inside a template unwinds through the level without touching its pointer.
      {R"({"objects": [{"template": "BadT", "name": "x"}]})",
       "templates/BadT.json: /components/0/color: expected an array of 4 numbers, found null"},
      {R"({"objects": [{"template": "LoopA", "name": "x"}]})",
       "templates/LoopB.json: /children/0/template: template \"LoopA\" contains itself (LoopA -> "
       "LoopB -> LoopA)"},
      {R"({"objects": [{"template": "Outer", "name": "x"}]})",
       "templates/Outer.json: /children/0/template: no template named \"Gone\""},
      {R"({"objects": [)" + deep + "]}", "nest deeper than 64 levels"},
      {R"({"objects": [{"name": "a", "components": [)" + comps + "]}]}",
       "bad.json: /objects/0/components/64: more than 64 components on one object"},
      {R"({"objects": [{"name": "a", "position": [0, 1e999, 0]}]})",
       "bad.json: /objects/0/position/1: number out of range"},
      {R"({"objects": [{"name": "a", "scale": [1e39, 1, 1]}]})",
       "bad.json: /objects/0/scale/0: expected a number within float range"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Holder", "count": 18446744073709551615}]}]})",
       "bad.json: /objects/0/components/0/count: expected a 32-bit integer"},
      {R"({"objects": [{"name": "a", "ke\u0000y": 1}]})",
       R"(/objects/0/ke\x00y: unknown key "ke\x00y")"},
      {"{\"objects\": [{\"name\": \"\xff\"}]}", "bad.json: /objects/0/name: not valid JSON"},
  };
  for (const auto& c : cases) {
    const std::string err = loadError(c.level);
    EXPECT_NE(err.find(c.fragment), std::string::npos)
        << "got: " << err << "\nwanted: " << c.fragment;
    EXPECT_EQ(fx->engine().currentLevel(), "good");
    EXPECT_EQ(fx->scene().objectCount(), 1u);
  }
}

// A pool that would clone itself is refused before it clones, or at the first nested clone, with
// the chain of what was being cloned; a pool that asks for more than a level may hold stops at the
// limit.
TEST_F(LevelLoaderTest, RefusedAndMissingLevelNames) {
  // Both entry points must refuse these names, each in its own way: loadLevel returns false,
  // loadLevelNow throws.
  for (const char* name : {"../etc/passwd", "a/b", "", "lev el", "..", "x;rm"}) {
    EXPECT_FALSE(fx->engine().loadLevel(name)) << name;
    EXPECT_THROW(fx->engine().loadLevelNow(name), otlak::LevelError) << name;
  }
  // The name is well formed, so the request is accepted; the missing file shows only when the next
  // frame tries to load it, and then in the log instead of as an exception.
  EXPECT_TRUE(fx->engine().loadLevel("nosuchlevel"));
  fx->frames(1);
  EXPECT_TRUE(fx->engine().log().contains("could not load level \"nosuchlevel\""));
  EXPECT_TRUE(fx->engine().log().contains("no such level file"));
}

TEST_F(LevelLoaderTest, LevelRequestedInAFrameAppliesAtTheStartOfTheNext) {
  otlak::test::writeFile(assets / "levels/one.json", R"({"objects": [{"name": "one"}]})");
  otlak::test::writeFile(assets / "levels/two.json", R"({"objects": [{"name": "two"}]})");
  fx->engine().loadLevelNow("one");
  // Only a request: the scene stays "one" until a frame runs, so objects the caller still holds
  // remain valid.
  ASSERT_TRUE(fx->engine().loadLevel("two"));
  EXPECT_NE(fx->scene().find("/one"), nullptr) << "the caller finishes first";
  fx->frames(1);
  EXPECT_EQ(fx->scene().find("/one"), nullptr);
  EXPECT_NE(fx->scene().find("/two"), nullptr);
  EXPECT_EQ(fx->engine().currentLevel(), "two");
}

}  // namespace
