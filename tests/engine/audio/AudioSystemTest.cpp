// The audio service: clips made from their parameters, sources on objects, the player's switch,
// the pause, the listener and the fallback to silence when there is no device.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioToggle.h"
#include "engine/audio/Haptics.h"
#include "engine/level/LevelError.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "engine/ui/Text.h"
#include "support/TestSupport.h"

using namespace otlak;

namespace {

// ---- synthesis ----

ClipParams clipFrom(const char* json, const std::string& name = "c") {
  // No file is read: the file name and the pointer prefix are passed in for error reports, which
  // is why the pointers expected below begin with /clips/c.
  return parseClipParams(nlohmann::json::parse(json), name, "clips.json", "/clips/" + name);
}

// At 22050 samples a second, 0.2 s gives 4410 samples, and a gain of 0.5 puts the peak near 16383.
// The sine layer ends last, at 0.155 s or sample 3417.75, so the check for silence can start at
// 3420.
TEST(ClipSynthTest, SameParamsSameSamplesAndTheGainIsThePeak) {
  const ClipParams c = clipFrom(R"({"length": 0.2, "gain": 0.5, "layers": [
    {"wave": "noise", "attack": 0.01, "decay": 0.1, "lowpass": 2000},
    {"wave": "sine", "freq": [400, 200], "start": 0.05, "decay": 0.1}]})");
  const auto a = synthesise(c, 22050);
  EXPECT_EQ(a, synthesise(c, 22050));
  ASSERT_EQ(a.size(), 4410u);
  int peak = 0;
  for (auto s : a) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_NEAR(peak, 0.5 * 32767, 2);
  // Silent after the last layer ends (0.05 + 0.005 + 0.1 s), and another name is other noise.
  for (std::size_t i = 3420; i < a.size(); ++i) ASSERT_EQ(a[i], 0) << i;
  // The same JSON under the name "other" has to differ, which shows that the noise depends on the
  // clip's name as well as on its parameters.
  EXPECT_NE(a, synthesise(clipFrom(R"({"length": 0.2, "gain": 0.5, "layers": [
    {"wave": "noise", "attack": 0.01, "decay": 0.1, "lowpass": 2000},
    {"wave": "sine", "freq": [400, 200], "start": 0.05, "decay": 0.1}]})",
                                   "other"),
                          22050));
}

// The 3 s hold outlasts the 2 s clip, so the noise is still sounding at the seam. A layer that had
// faded out by then would meet the start in silence and prove little.
TEST(ClipSynthTest, ALoopEndsWhereItBegins) {
  const ClipParams c = clipFrom(R"({"length": 2.0, "loop": true, "layers": [
    {"wave": "noise", "hold": 3, "decay": 0.01, "lowpass": 800, "tremolo": [1, 0.5]}]})");
  const auto s = synthesise(c, 22050);
  // The step from the last sample to the first is no bigger than the steps inside the clip.
  int maxStep = 0;
  for (std::size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(std::abs(s.front() - s.back()), maxStep);
}

// Each case pairs faulty JSON with the pointer the error must carry and a fragment of its message.
// Array elements count from 0, so the -5 in [100, -5] is reported at freq/1.
TEST(ClipSynthTest, BadParametersNameTheirPointer) {
  struct Case {
    const char* json;
    const char* pointer;
    const char* what;
  };
  const Case cases[] = {
      {R"({"layers": [{"wave": "organ"}]})", "/clips/c/layers/0/wave", "organ"},
      {R"({"layers": [{"freq": [100, -5]}]})", "/clips/c/layers/0/freq/1", "from 1"},
      {R"({"layers": [{"freq": "high"}]})", "/clips/c/layers/0/freq", "[from, to]"},
      {R"({"length": 99, "layers": [{}]})", "/clips/c/length", "number from"},
      {R"({"layers": []})", "/clips/c/layers", "non-empty"},
      {R"({"loop": 1, "layers": [{}]})", "/clips/c/loop", "true or false"},
      {R"([1, 2])", "/clips/c", "clip object"},
  };
  for (const Case& c : cases) {
    try {
      clipFrom(c.json);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const LevelError& e) {
      EXPECT_EQ(e.pointer(), c.pointer) << c.json;
      EXPECT_NE(e.message().find(c.what), std::string::npos) << e.what();
    }
  }
}

// ---- the service, on the game's own clip bank ----

class AudioTest : public ::testing::Test {
 protected:
  explicit AudioTest(std::unique_ptr<SettingsStore> store = nullptr) {
    // The bank is copied before the engine is built on this folder, since some tests play clips
    // without loading a level first.
    test::copyClipBank(dir);
    EngineDef def;
    def.assetsDir = dir.path();
    def.settings = std::move(store);
    fx = std::make_unique<test::EngineFixture>(std::move(def));
  }
  AudioSystem& audio() { return fx->engine().audio(); }
  // Dereferences without a check, so it is for tests that still run on the recording backend. It
  // must not be used after openDevice has put a silent one in its place.
  RecordingAudioBackend& rec() { return *audio().recording(); }

  // Declared before the engine so that it is destroyed after it: members go in reverse order, and
  // the folder outlasts the engine that reads from it.
  test::TempDir dir;
  std::unique_ptr<test::EngineFixture> fx;
};

TEST_F(AudioTest, HeadlessEnginesRecordAndNeverSynthesise) {
  fx->load(R"({"objects": []})");
  ASSERT_NE(audio().recording(), nullptr);
  EXPECT_TRUE(audio().hasClip("chop"));
  EXPECT_TRUE(audio().clip("chop")->samples.empty());  // a recorder needs names, not samples
  // Play returns 0 when nothing sounds, so a non-zero result means the clip was accepted.
  EXPECT_NE(audio().play("chop", Vec3(1, 2, 3)), 0u);
  EXPECT_EQ(rec().count("chop"), 1);
  EXPECT_EQ(rec().plays().back().position, Vec3(1, 2, 3));
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

// Three plays of the same unknown name all return 0, but the complaint is logged just once, so a
// sound requested on each frame cannot flood the log.
TEST_F(AudioTest, AnUnknownClipIsOneErrorAndNoSound) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(audio().play("kazoo", Vec3(0.0f)), 0u);
  EXPECT_EQ(rec().total(), 0);
  ASSERT_EQ(fx->engine().log().errors().size(), 1u);
  EXPECT_NE(fx->engine().log().errors()[0].find("\"kazoo\""), std::string::npos);
}

TEST_F(AudioTest, NoDeviceIsSilentAfterOneLogLine) {
  fx->load(R"({"objects": []})");
  // Counted after the load, so that anything the load itself logs is left out of the comparison.
  const auto before = fx->engine().log().entries().size();
  // The opener reports failure by returning null and filling in the reason, which then appears in
  // brackets in the log line. The plays, the click and the frames that follow must add no further
  // line.
  audio().openDevice([](std::string& error) -> std::unique_ptr<AudioBackend> {
    error = "OpenAL found no output device";
    return nullptr;
  });
  EXPECT_EQ(audio().backend().name(), "silent");
  for (int i = 0; i < 5; ++i) audio().play("coin", Vec3(0.0f));
  audio().uiClick();
  fx->frames(10);
  const auto& log = fx->engine().log().entries();
  ASSERT_EQ(log.size(), before + 1);
  EXPECT_NE(log.back().text.find("no sound device (OpenAL found no output device)"),
            std::string::npos);
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

TEST_F(AudioTest, ADeviceGetsEachClipAsSamplesAtItsFirstPlay) {
  struct Device : RecordingAudioBackend {
    bool wantsSamples() const override { return true; }
    void addClip(const Clip& c) override { sizes[c.name] = c.samples.size(); }
    std::map<std::string, std::size_t> sizes;
  };
  fx->load(R"({"objects": []})");
  auto owned = std::make_unique<Device>();
  Device* dev = owned.get();
  audio().openDevice(
      [&](std::string&) -> std::unique_ptr<AudioBackend> { return std::move(owned); });
  EXPECT_TRUE(dev->sizes.empty());  // opening the device synthesises nothing
  audio().play2d("chop");
  ASSERT_TRUE(dev->sizes.count("chop"));
  EXPECT_EQ(dev->sizes["chop"], static_cast<std::size_t>(audio().clip("chop")->seconds * 22050));
  EXPECT_EQ(dev->sizes.size(), 1u);
  audio().play2d("ambient1", PlayDef{0.5f, 1.0f, 0.0f, false, true});
  EXPECT_EQ(dev->sizes["ambient1"], static_cast<std::size_t>(8.0 * 22050));
}

TEST_F(AudioTest, PitchSpreadVariesAndARisingRunClimbsThenStartsOver) {
  for (int i = 0; i < 20; ++i) audio().play("chop", Vec3(0.0f));  // the bank gives chop +-8 %
  // Starting values outside the possible range, so the first recorded pitch replaces both.
  float lo = 9, hi = 0;
  for (const auto& p : rec().plays()) lo = std::min(lo, p.pitch), hi = std::max(hi, p.pitch);
  EXPECT_GE(lo, 0.92f);
  EXPECT_LE(hi, 1.08f);
  // Staying within 0.92 to 1.08 would also hold for a constant pitch, so the spread over the 20
  // plays is checked as well.
  EXPECT_GT(hi - lo, 0.03f);

  // Empties the list so that the rising plays start at index 0.
  rec().clear();
  fx->frames(1);
  for (int i = 0; i < 4; ++i) {
    audio().playRising("pickup", Vec3(0.0f));
    fx->frames(6);  // 0.1 s apart
  }
  // Together with the last 6 frames of the loop this leaves over a second of quiet, enough to end
  // the run. The first four pitches climb a semitone at a time, 1, 1.059, 1.122 and 1.189, and the
  // fifth is back at 1.
  fx->frames(60);
  audio().playRising("pickup", Vec3(0.0f));
  ASSERT_EQ(rec().plays().size(), 5u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(rec().plays()[i].pitch, std::pow(2.0f, i / 12.0f), 1e-4f) << i;
  EXPECT_FLOAT_EQ(rec().plays()[4].pitch, 1.0f);
}

TEST_F(AudioTest, ListenerFollowsTheMainCamera) {
  fx->load(R"({"objects": [{"name": "cam", "tag": "MainCamera", "position": [4, 50, -9],
                            "components": [{"type": "Camera"}]}]})");
  fx->frames(1);
  EXPECT_EQ(rec().listener(), Vec3(4, 50, -9));
  fx->find("/cam").transform().setPosition(Vec3(7, 50, 1));
  // The listener is brought up to date during a frame, so a moved camera is heard from its new
  // place only after one has run.
  fx->frames(1);
  EXPECT_EQ(rec().listener(), Vec3(7, 50, 1));
}

TEST_F(AudioTest, PausedOrMutedDropsOneShotsAndKeepsLoops) {
  fx->load(R"({"objects": [{"name": "amb", "components": [
    {"type": "AudioSource", "clip": "ambient1", "loop": true, "spatial": false, "playOnEnable": true}]}]})");
  fx->frames(1);
  EXPECT_EQ(rec().loopsPlaying(), 1);

  fx->engine().setPaused(true);
  EXPECT_TRUE(rec().paused());
  EXPECT_EQ(audio().play("coin", Vec3(0.0f)), 0u);
  fx->engine().setPaused(false);
  EXPECT_FALSE(rec().paused());

  audio().setSoundOn(false);
  EXPECT_EQ(rec().masterGain(), 0.0f);
  EXPECT_EQ(audio().play("coin", Vec3(0.0f)), 0u);
  // Both attempts so far, one paused and one muted, were dropped before reaching the backend;
  // neither was recorded at zero volume or queued for later.
  EXPECT_EQ(rec().count("coin"), 0);
  EXPECT_EQ(rec().loopsPlaying(), 1);  // silent, but in its place for when sound comes back
  audio().setSoundOn(true);
  EXPECT_EQ(rec().masterGain(), 1.0f);
  EXPECT_NE(audio().play("coin", Vec3(0.0f)), 0u);
}

TEST_F(AudioTest, SourcesLoopWhileActiveAndRepeatOnGameTime) {
  fx->load(R"({"objects": [
    {"name": "amb", "components": [{"type": "AudioSource", "clip": "ambient1", "loop": true, "playOnEnable": true}]},
    {"name": "cow", "position": [5, 0, 5], "components": [{"type": "AudioSource", "clip": "moo", "interval": 2}]},
    {"name": "off", "active": false, "components": [{"type": "AudioSource", "clip": "moo", "playOnEnable": true}]}]})");
  // With an interval of 2 s the moos fall at 2, 4, 6, 8 and 10 s, the first after a full interval
  // and not at the start. The extra half second keeps rounding from costing the fifth.
  fx->seconds(10.5f);
  EXPECT_EQ(rec().loopsPlaying(), 1);
  EXPECT_EQ(rec().count("moo"), 5);  // every 2 s; the switched-off one never
  EXPECT_EQ(rec().plays().back().position, Vec3(5, 0, 5));

  fx->engine().time().setTimeScale(0.0f);  // a frozen game: no repeats
  // 600 frames would be 10 s at normal speed, room for five more repeats if the timer ran on real
  // time.
  fx->frames(600);
  EXPECT_EQ(rec().count("moo"), 5);
  fx->engine().time().setTimeScale(1.0f);

  fx->find("/amb").setActive(false);
  EXPECT_EQ(rec().loopsPlaying(), 0);
  fx->find("/amb").setActive(true);
  EXPECT_EQ(rec().loopsPlaying(), 1);
  // Switching the object off stops its loop at once, whereas destruction is checked after a
  // further frame.
  fx->scene().destroy(fx->find("/amb"));
  fx->frames(1);
  EXPECT_EQ(rec().loopsPlaying(), 0);
}

TEST_F(AudioTest, ButtonClicksTap) {
  fx->load(
      R"({"objects": [{"name": "c", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}],
    "children": [{"name": "b", "components": [{"type": "RectTransform", "size": [200, 200]}, {"type": "Button"}]}]}]})");
  // The screen equals the canvas's reference resolution, so one canvas unit is one pixel and the
  // press at (540, 960) is the exact centre.
  fx->engine().input().setScreen(Screen{1080, 1920});
  fx->timeline().add({.frame = 1,
                      .kind = InputTimeline::Event::Down,
                      .hasPosition = true,
                      .position = Vec2(540, 960)});
  fx->timeline().add({.frame = 2,
                      .kind = InputTimeline::Event::Up,
                      .hasPosition = true,
                      .position = Vec2(540, 960)});
  fx->frames(4);
  EXPECT_EQ(rec().count("tap"), 1);
}

// ---- the switches, saved ----

class AudioSwitchTest : public ::testing::Test {
 protected:
  // Each call builds a new engine over the same two folders, and so over the same settings
  // database. Calling it a second time stands in for restarting the app.
  std::unique_ptr<test::EngineFixture> open() {
    test::copyClipBank(assets);
    EngineDef def;
    def.assetsDir = assets.path();
    storeLog.setEcho(false);
    def.settings = SqliteSettingsStore::open(data.path() / "settings.db", storeLog);
    auto fx = std::make_unique<test::EngineFixture>(std::move(def));
    fx->load(
        R"({"objects": [{"name": "sound", "components": [{"type": "AudioToggle", "setting": "Sound"}],
                   "children": [{"name": "label", "components": [{"type": "Text"}]}]},
                 {"name": "buzz", "components": [{"type": "AudioToggle", "setting": "Vibration"}],
                   "children": [{"name": "label", "components": [{"type": "Text"}]}]}]})");
    fx->frames(1);
    return fx;
  }
  static std::string label(test::EngineFixture& fx, const char* path) {
    return fx.component<Text>(path).text;
  }

  test::TempDir assets, data;
  Log storeLog;  // outlives every store opened here
};

TEST_F(AudioSwitchTest, TogglesApplyAtOnceAndSurviveARestart) {
  {
    // The braces matter: the first engine and its store are gone before the second opens, so what
    // the second one sees has come from the database.
    auto fx = open();
    EXPECT_EQ(label(*fx, "/sound/label"), "SOUND ON");
    EXPECT_EQ(label(*fx, "/buzz/label"), "VIBRATE ON");
    fx->component<AudioToggle>("/sound").toggle();
    fx->component<AudioToggle>("/buzz").toggle();
    EXPECT_EQ(label(*fx, "/sound/label"), "SOUND OFF");
    EXPECT_EQ(label(*fx, "/buzz/label"), "VIBRATE OFF");
    EXPECT_EQ(fx->engine().audio().recording()->masterGain(), 0.0f);
    fx->engine().haptics().pulse(30);
    // A pulse asked for while vibration is off is not counted.
    EXPECT_EQ(fx->engine().haptics().pulses(), 0);
    // The fallback of -1 tells a stored 0 from a setting that was never written.
    EXPECT_EQ(fx->engine().settings().getInt("SoundOn", -1), 0);
    EXPECT_EQ(fx->engine().settings().getInt("VibrationOn", -1), 0);
  }
  auto fx = open();
  EXPECT_FALSE(fx->engine().audio().soundOn());
  EXPECT_EQ(fx->engine().audio().recording()->masterGain(), 0.0f);
  EXPECT_EQ(label(*fx, "/sound/label"), "SOUND OFF");
  EXPECT_EQ(label(*fx, "/buzz/label"), "VIBRATE OFF");
  fx->component<AudioToggle>("/buzz").toggle();
  fx->engine().haptics().pulse(5000);
  // The count belongs to this engine, so the pulse refused before the restart plays no part in it.
  EXPECT_EQ(fx->engine().haptics().pulses(), 1);
  EXPECT_EQ(fx->engine().haptics().lastMilliseconds(), 1000);  // clamped
}

}  // namespace
