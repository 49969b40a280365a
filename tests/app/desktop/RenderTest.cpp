// The renderer as a user meets it, through the `otlak` binary: offscreen frames of a fixture farm
// written by `otlak run --capture`, real screenshots for the A key, supersized pictures, the window
// under a virtual display, and plain failures when GL or a display is missing. Tests that need GL
// skip, saying why, on a machine without one.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/TestSupport.h"
#include "tests/app/desktop/PngRead.h"

namespace {

namespace fs = std::filesystem;
using otlak::test::readPng;
using otlak::test::writeFile;

using Result = otlak::test::CommandResult;
Result shell(const std::string& cmd) { return otlak::test::runCommand(cmd); }

// Why GL pictures cannot be made here, or empty when they can.
std::string noGlReason(const Result& r) {
  for (const char* why : {"this build has no renderer", "no offscreen OpenGL ES 3.0 context"})
    if (r.output.find(why) != std::string::npos) return r.output;
  return "";
}

// An `otlak` built without the window and renderer does not know `play`.
bool builtWithoutWindow(const Result& r) {
  return r.output.find("unknown command \"play\"") != std::string::npos;
}

#define SKIP_WITHOUT_GL(result)                                                        \
  do {                                                                                 \
    if (const std::string why = noGlReason(result); !why.empty()) GTEST_SKIP() << why; \
  } while (0)

// A small farm under a camera, and a HUD: a dark band across the top of the screen with a white
// label in its left half only, and a blue button at the bottom left (20..220 x 20..100 pixels on
// a 540 x 960 screen).
const char* kFixture = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
   "components": [{"type": "Camera", "backgroundColor": [0.5, 0.75, 0.95, 1]}]},
  {"name": "ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
   "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.4, 0.7, 0.3, 1]}]},
  {"name": "barn", "position": [0, 1, 3], "scale": [3, 2, 3],
   "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.8, 0.2, 0.15, 1]}]},
  {"name": "ball", "position": [-3, 0.5, 0],
   "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [0.9, 0.9, 0.2, 1]}]},
  {"name": "tree", "position": [3, 1, 0], "scale": [0.5, 2, 0.5],
   "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.5, 0.3, 0.2, 1]}],
   "children": [{"name": "crown", "position": [0, 0.8, 0], "scale": [5, 0.8, 5],
                 "components": [{"type": "MeshRenderer", "mesh": "cone", "color": [0.2, 0.5, 0.2, 1]}]}]},
  {"name": "Shooter", "components": [{"type": "Screenshot", "supersize": SUPERSIZE}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
    {"name": "band", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 300]},
      {"type": "Image", "color": [0.05, 0.05, 0.2, 1]}]},
    {"name": "money", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "size": [0, 300]},
      {"type": "Text", "text": "8888", "fontSize": 120, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"}]},
    {"name": "buy", "tag": "Button", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [40, 40], "size": [400, 160]},
      {"type": "Image", "color": [0.2, 0.3, 0.8, 1]}, {"type": "Button"}]}
  ]}
]})";

class RenderTest : public ::testing::Test {
 protected:
  otlak::test::TempDir dir;
  std::string env;

  void SetUp() override {
    fs::create_directories(dir / "assets/levels");
    std::error_code ec;
    fs::create_directory_symlink(fs::path(OTLAK_SOURCE_ASSETS_DIR) / "fonts", dir / "assets/fonts",
                                 ec);
    writeLevel(1);
    env = "OTLAK_ASSETS_DIR=" + (dir / "assets").string() +
          " OTLAK_DATA_DIR=" + (dir / "data").string();
  }

  void writeLevel(int supersize) {
    std::string level = kFixture;
    level.replace(level.find("SUPERSIZE"), 9, std::to_string(supersize));
    writeFile(dir / "assets/levels/farm.json", level);
  }

  // A timeline on a screen of the given size, pressing A on each listed frame.
  std::string timeline(int w, int h, std::initializer_list<int> aFrames) {
    std::string events;
    for (int f : aFrames)
      events += std::string(events.empty() ? "" : ", ") + R"({"frame": )" + std::to_string(f) +
                R"(, "key": "A"})";
    const fs::path file = dir / "timeline.json";
    writeFile(file, R"({"screen": [)" + std::to_string(w) + ", " + std::to_string(h) +
                        R"(], "events": [)" + events + "]}");
    return file.string();
  }

  Result otlak(const std::string& args, const std::string& extraEnv = "") {
    return shell(env + " " + extraEnv + " " OTLAK_BINARY " " + args);
  }
};

// Counts pixels in [x0, x1) x [y0, y1) that are near white.
int whitePixels(const otlak::test::Png& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto* c = p.at(x, y);
      if (c[0] > 200 && c[1] > 200 && c[2] > 200) ++n;
    }
  return n;
}

TEST_F(RenderTest, OffscreenFrameHasTheScreenSizeAShadedFarmAndTheHudTextInItsPlace) {
  const fs::path out = dir / "frame.png";
  const Result r = otlak("run --level farm --frames 3 --quiet --input " + timeline(540, 960, {}) +
                         " --capture " + out.string());
  SKIP_WITHOUT_GL(r);
  ASSERT_EQ(r.code, 0) << r.output;
  const auto png = readPng(out.string());
  ASSERT_TRUE(png.ok()) << "no readable PNG at " << out;
  EXPECT_EQ(png.width, 540);
  EXPECT_EQ(png.height, 960);

  // Not blank: sky, grass, the barn's lit and shaded sides and the label give many colours.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < png.height; y += 4)
    for (int x = 0; x < png.width; x += 4) {
      const auto* c = png.at(x, y);
      colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
    }
  EXPECT_GT(colours.size(), 20u);
  // The barn stands just beyond the point the camera looks at: red dominates above mid-screen.
  int red = 0;
  for (int y = 260; y < 400; y += 4)
    for (int x = 200; x < 340; x += 4) {
      const auto* c = png.at(x, y);
      if (c[0] > c[1] + 60 && c[0] > c[2] + 60) ++red;
    }
  EXPECT_GT(red, 35 * 35 / 2) << "expected the red barn above the middle of the screen";

  // The band covers the top 150 pixels (300 of 1920 reference units); the label its left half.
  EXPECT_GT(whitePixels(png, 0, 0, 270, 150), 300)
      << "the label's text is missing from its rectangle";
  EXPECT_EQ(whitePixels(png, 270, 0, 540, 150), 0) << "text drawn outside its rectangle";
  const auto* band = png.at(500, 20);
  EXPECT_LT(band[0], 40);
  EXPECT_LT(band[1], 40);
}

TEST_F(RenderTest, GuiPassLabelsAreDrawnInTheRowsTheLayoutGivesThem) {
  // The pool demo's two labels (font size 40, so 50-pixel rows) stacked from the top-left corner.
  writeFile(dir / "assets/levels/gui.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "demo", "components": [{"type": "ExampleSpawning"}]}]})");
  const fs::path out = dir / "gui.png";
  const Result r = otlak("run --level gui --frames 3 --quiet --input " + timeline(540, 960, {}) +
                         " --capture " + out.string());
  SKIP_WITHOUT_GL(r);
  ASSERT_EQ(r.code, 0) << r.output;
  const auto png = readPng(out.string());
  ASSERT_TRUE(png.ok());
  EXPECT_GT(whitePixels(png, 0, 0, 270, 50), 100) << "first label row";
  EXPECT_GT(whitePixels(png, 0, 50, 270, 100), 100) << "second label row";
  EXPECT_EQ(whitePixels(png, 0, 110, 540, 960), 0) << "text below the two rows";
}

TEST_F(RenderTest, AWindowTheHudCannotFitShowsOnlyItsPanelOverTheWholeFrame) {
  // A band at the top and one at the bottom, 800 units apart: a 540 x 960 window fits them, a
  // 900 x 200 strip (where they would overlap) shows the red panel alone, the farm hidden under it.
  writeFile(dir / "assets/levels/fit.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
     "components": [{"type": "Camera", "backgroundColor": [0.5, 0.75, 0.95, 1]}]},
    {"name": "ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
     "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.4, 0.7, 0.3, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "noFitPanel": "turn"}], "children": [
      {"name": "top", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 500]},
        {"type": "Image", "color": [0.05, 0.05, 0.2, 1]}]},
      {"name": "bottom", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 500]},
        {"type": "Image", "color": [0.05, 0.05, 0.2, 1]}]},
      {"name": "turn", "tag": "Button", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        {"type": "Image", "color": [0.9, 0.1, 0.1, 1]}]}
    ]}]})");
  const auto panelRed = [](const std::uint8_t* c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; };
  struct Case {
    int w, h;
    bool panel;
  };
  for (const Case c : {Case{540, 960, false}, Case{900, 200, true}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const fs::path out = dir / "fit.png";
    const Result r = otlak("run --level fit --frames 3 --quiet --input " + timeline(c.w, c.h, {}) +
                           " --capture " + out.string());
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.code, 0) << r.output;
    const auto png = readPng(out.string());
    ASSERT_TRUE(png.ok());
    int red = 0, samples = 0;
    for (int y = 0; y < png.height; y += 5)
      for (int x = 0; x < png.width; x += 5, ++samples) red += panelRed(png.at(x, y));
    if (c.panel) {
      EXPECT_EQ(red, samples) << "the panel fills the frame";
    } else {
      EXPECT_EQ(red, 0) << "no panel while the layout fits";
      const auto* band = png.at(10, 10);
      EXPECT_LT(band[0], 40) << "the top band is drawn";
    }
  }
}

TEST_F(RenderTest, SteeringRingIsDrawnUnderAFingerHeldOffTheButtonsOnly) {
  struct Case {
    int x, y;  // press point, pointer pixels (origin bottom-left)
    bool ring;
  };
  for (const Case c : {Case{270, 300, true}, Case{100, 60, false}}) {
    const fs::path file = dir / "steer.json";
    writeFile(file, R"({"screen": [540, 960], "events": [{"frame": 1, "pointer": "down", "x": )" +
                        std::to_string(c.x) + R"(, "y": )" + std::to_string(c.y) + "}]}");
    const fs::path out = dir / "steer.png";
    const Result r = otlak("run --level farm --frames 6 --quiet --input " + file.string() +
                           " --capture " + out.string());
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.code, 0) << r.output;
    const auto png = readPng(out.string());
    ASSERT_TRUE(png.ok());
    // The ring (radius 0.09 of the screen's width) and its knob are whitish over grass or button.
    const int cx = c.x, cy = png.height - c.y;
    int whitish = 0;
    for (int y = cy - 60; y <= cy + 60; ++y)
      for (int x = cx - 60; x <= cx + 60; ++x) {
        if (x < 0 || y < 0 || x >= png.width || y >= png.height) continue;
        const auto* p = png.at(x, y);
        if (p[0] > 170 && p[1] > 170 && p[2] > 150) ++whitish;
      }
    if (c.ring)
      EXPECT_GT(whitish, 200) << "no ring under the finger at " << c.x << ", " << c.y;
    else
      EXPECT_EQ(whitish, 0) << "a ring over the button at " << c.x << ", " << c.y;
  }
}

TEST_F(RenderTest, ThreePressesOfAWriteScreenshot0To2AtTheScreenSize) {
  const Result r =
      otlak("run --level farm --frames 12 --quiet --input " + timeline(540, 960, {2, 5, 9}));
  ASSERT_EQ(r.code, 0) << r.output;
  const fs::path shots = dir / "data" / "screenshots";
  if (!fs::exists(shots / "screenshot0.png")) {
    const Result probe =
        otlak("run --level farm --frames 1 --quiet --capture " + (dir / "probe.png").string());
    SKIP_WITHOUT_GL(probe);
  }
  for (int i = 0; i < 3; ++i) {
    const auto png = readPng((shots / ("screenshot" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(png.ok()) << "screenshot" << i << ".png missing or unreadable";
    EXPECT_EQ(png.width, 540);
    EXPECT_EQ(png.height, 960);
  }
  EXPECT_FALSE(fs::exists(shots / "screenshot3.png"));
}

TEST_F(RenderTest, SupersizeMultipliesThePictureAndBelowOneCountsAsOne) {
  struct Case {
    int supersize, width, height;
  };
  for (const Case c : {Case{2, 1600, 1200}, Case{0, 800, 600}}) {
    writeLevel(c.supersize);
    fs::remove_all(dir / "data");
    const Result r =
        otlak("run --level farm --frames 3 --quiet --input " + timeline(800, 600, {1}));
    ASSERT_EQ(r.code, 0) << r.output;
    const fs::path shot = dir / "data" / "screenshots" / "screenshot0.png";
    if (!fs::exists(shot)) {
      const Result probe =
          otlak("run --level farm --frames 1 --quiet --capture " + (dir / "probe.png").string());
      SKIP_WITHOUT_GL(probe);
    }
    const auto png = readPng(shot.string());
    ASSERT_TRUE(png.ok()) << "supersize " << c.supersize << ": no screenshot";
    EXPECT_EQ(png.width, c.width) << "supersize " << c.supersize;
    EXPECT_EQ(png.height, c.height) << "supersize " << c.supersize;
    // The HUD scales with the picture: the label is still in the left half of the top band (300
    // of 1080 reference units across, so 222 of the 600 screen pixels down), and only there.
    const int band = png.height * 222 / 600;
    EXPECT_GT(whitePixels(png, 0, 0, png.width / 2, band), 100) << "supersize " << c.supersize;
    EXPECT_EQ(whitePixels(png, png.width / 2, 0, png.width, band), 0)
        << "supersize " << c.supersize;
  }
}

TEST_F(RenderTest, CaptureMistakesAndAMissingGlAreReportedPlainly) {
  writeFile(dir / "plainfile", "x");
  struct Case {
    std::string args;
    std::string extraEnv;
    int code;
    std::string fragment;
  };
  // No EGL vendor at all: what a machine without GL drivers looks like to the program.
  const std::string noGl = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json";
  const std::vector<Case> cases = {
      {"run --level farm --frames 3 --capture-frame 5 --capture x.png", "", 2,
       "after the last frame"},
      {"run --level farm --frames 3 --capture-frame 1", "", 2, "--capture-frame needs --capture"},
      {"run --level farm --frames 3 --capture " + (dir / "plainfile" / "x.png").string(), "", 1,
       "--capture"},
      {"run --level farm --frames 3 --capture /dev/full", "", 1,
       "--capture: cannot write /dev/full: No space left on device"},
      {"run --level farm --frames 3 --capture " + (dir / "x.png").string(), noGl, 1,
       "no offscreen OpenGL ES 3.0 context"},
      {"run --level farm --frames 3", noGl, 0,
       "state-hash="},  // a run that draws nothing needs no GL
      // The bot on the real farm: a picture that cannot be written fails the run.
      {"autoplay --quiet --max-game-minutes 0.05 --capture-every 1 --capture-dir " +
           (dir / "shots").string(),
       noGl + " OTLAK_ASSETS_DIR=" + OTLAK_SOURCE_ASSETS_DIR, 1,
       "--capture-dir: no offscreen OpenGL ES 3.0 context"},
  };
  for (const Case& c : cases) {
    const Result r = otlak(c.args, c.extraEnv);
    if (c.code == 1 && c.extraEnv.empty()) SKIP_WITHOUT_GL(r);
    if (r.output.find("this build has no renderer") != std::string::npos) GTEST_SKIP() << r.output;
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
  }
  // A supersize no GL could draw is refused with the sizes, not attempted.
  writeLevel(1000);
  const Result huge = otlak("run --level farm --frames 4 --input " + timeline(800, 600, {1}));
  EXPECT_EQ(huge.code, 0) << huge.output;
  EXPECT_NE(
      huge.output.find("not saved: supersize 1000 on a 800 x 600 screen gives 800000 x 600000"),
      std::string::npos)
      << huge.output;
  writeLevel(1);
  // A screenshot that cannot be drawn is an error in the log, and the run goes on.
  const Result r = otlak("run --level farm --frames 4 --input " + timeline(540, 960, {1}), noGl);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("not saved: no offscreen OpenGL ES 3.0 context"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("errors=1"), std::string::npos) << r.output;
  // The A key on a full disk: the error names the file and the cause, and the game goes on to
  // take the next picture.
  fs::create_directories(dir / "data" / "screenshots");
  fs::remove(dir / "data" / "screenshots" / "screenshot0.png");
  fs::remove(dir / "data" / "screenshots" / "screenshot1.png");
  fs::create_symlink("/dev/full", dir / "data" / "screenshots" / "screenshot0.png");
  const Result full = otlak("run --level farm --frames 6 --input " + timeline(540, 960, {1, 3}));
  EXPECT_EQ(full.code, 0) << full.output;
  EXPECT_NE(full.output.find("screenshot0.png: No space left on device"), std::string::npos)
      << full.output;
  EXPECT_NE(full.output.find("errors=1"), std::string::npos) << full.output;
  EXPECT_TRUE(readPng((dir / "data" / "screenshots" / "screenshot1.png").string()).ok());
}

TEST_F(RenderTest, WindowPlaysUnderAVirtualDisplayAndClosesCleanly) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  const Result r = shell(env + " xvfb-run -a -s '-screen 0 1280x1024x24' " OTLAK_BINARY
                               " play --level farm --frames 90 --size 540x960");
  if (r.code == 1 && r.output.find("cannot") != std::string::npos &&
      r.output.find("OpenGL ES") != std::string::npos)
    GTEST_SKIP() << "no OpenGL ES 3.0 under the virtual display:\n" << r.output;
  if (builtWithoutWindow(r)) GTEST_SKIP() << "built without the window";
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("window: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("loaded level farm"), std::string::npos) << r.output;
  // Closing destroyed the engine, which committed the saved settings to the data folder.
  EXPECT_TRUE(fs::exists(dir / "data" / "settings.db")) << r.output;
}

TEST_F(RenderTest, WindowWithoutADisplayOrWithABadSizeFailsPlainly) {
  const Result noDisplay = shell("env -u DISPLAY -u WAYLAND_DISPLAY " + env +
                                 " " OTLAK_BINARY " play --level farm --frames 5");
  if (builtWithoutWindow(noDisplay)) GTEST_SKIP() << "built without the window";
  EXPECT_EQ(noDisplay.code, 1) << noDisplay.output;
  EXPECT_NE(noDisplay.output.find("cannot open a window"), std::string::npos) << noDisplay.output;
  const Result badSize = otlak("play --size 540by960");
  EXPECT_EQ(badSize.code, 2) << badSize.output;
  EXPECT_NE(badSize.output.find("--size"), std::string::npos) << badSize.output;
}

}  // namespace
