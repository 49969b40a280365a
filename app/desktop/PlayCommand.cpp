// `otlak` and `otlak play`: the game in a window. The real frame time (clamped) drives the same
// Engine::frame() that headless runs use; the window's framebuffer is the screen; closing the
// window (or Ctrl-C, or SIGTERM) destroys the engine, committing the saved settings, and exits 0.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Session.h"
#include "app/autoplay/AutoplayBot.h"
#include "app/autoplay/BotInput.h"
#include "app/desktop/GlScreenCapture.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/sdk/Sdks.h"
#include "game/devtools/WipeConfirm.h"
#include "platform/GameWindow.h"
#include "platform/GlfwInputSource.h"
#include "platform/OpenAlAudio.h"
#include "render/FrameRenderer.h"
#include "render/Gl.h"

namespace {

struct PlayOptions {
  std::string size = "540x960";
  bool fullscreen = false;
  std::optional<std::string> dataDir;
  std::string level = "boot";
  std::uint64_t seed = 1;
  long long frames = 0;  // 0: until the window is closed
  // The autoplay bot's finger instead of the mouse (measuring long sessions)
  bool autoplay = false;
};

const char* kUsage =
    "otlak play [--size WxH] [--fullscreen] [--data-dir DIR] [--level NAME] [--seed N] [--frames "
    "N] [--autoplay]";

// A stall (a drag of the window, a breakpoint) is one short frame
constexpr double kMaxFrameSeconds = 0.1;
constexpr int kMaxSide = 16384;

volatile std::sig_atomic_t gStopRequested = 0;
extern "C" void requestStop(int) { gStopRequested = 1; }

bool parseSize(const std::string& text, int& w, int& h) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::string a = text.substr(0, x), b = text.substr(x + 1);
  if (a.size() > 5 || b.size() > 5 || a.find_first_not_of("0123456789") != std::string::npos ||
      b.find_first_not_of("0123456789") != std::string::npos)
    return false;
  w = std::stoi(a);
  h = std::stoi(b);
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide;
}

int play(const PlayOptions& o) {
  using namespace otlak;
  platform::WindowDef def;
  if (!parseSize(o.size, def.width, def.height))
    return app::badArgument("--size: expected WIDTHxHEIGHT with each side 1 to " +
                                std::to_string(kMaxSide) + " pixels, found \"" + o.size + "\"",
                            kUsage);
  def.fullscreen = o.fullscreen;
  if (!Engine::validLevelName(o.level))
    return app::badArgument(
        "--level: \"" + o.level + "\" is not a level name (letters, digits, '_' and '-')", kUsage);

  int failed = 0;
  auto engine = app::openEngine(app::SessionDef{o.dataDir, o.seed, true, false}, kUsage, failed);
  if (!engine) return failed;
  engine->setOverlaysShown(true);  // a player's window: teach the first minute
  std::string error;
  auto window = platform::GameWindow::open(def, error);
  if (!window) {
    std::fprintf(stderr, "otlak: %s\n", error.c_str());
    return 1;
  }
  std::string warning;
  auto renderer = render::FrameRenderer::create(engine->assetsDir(), error, warning);
  if (!renderer) {
    std::fprintf(stderr, "otlak: the renderer could not start on %s: %s\n",
                 window->description().c_str(), error.c_str());
    return 1;
  }
  if (!warning.empty()) engine->log().info(warning);
  engine->log().info("window: " + window->description());

  auto ownedCapture = std::make_unique<app::GlScreenCapture>(*engine, *renderer);
  app::GlScreenCapture* capture = ownedCapture.get();
  engine->setScreenCapture(std::move(ownedCapture));
  int fw = 0, fh = 0;
  window->framebufferSize(fw, fh);
  std::unique_ptr<autoplay::BotInput> finger;
  if (o.autoplay)
    finger = std::make_unique<autoplay::BotInput>(Screen{std::max(fw, 1), std::max(fh, 1)});
  // The mouse and keys ask before Delete wipes the farm; the bot's finger presses no keys.
  const auto keys = confirmWipe(*engine, window->input());
  engine->setInputSource(finger ? static_cast<InputSource*>(finger.get()) : keys.get());
  engine->audio().openDevice(platform::openOpenAl);
  Engine* e = engine.get();
  window->onIconify = [e](bool iconified) {
    // Hidden like a phone app sent to the background: the SDK tells the game (which stops its
    // clock), and the engine commits the saved settings.
    if (iconified)
      e->sdk().social->hide();
    else
      e->sdk().social->show();
    e->setPaused(iconified);
  };
  window->onRefresh = [&renderer] { renderer->forgetShown(); };
  // Where the window keeps its picture between swaps, a frame redraws only what changed in it.
  renderer->redrawChangedOnly(window->keepBackBuffer());
  if (fw > 0 && fh > 0) engine->input().setScreen(Screen{fw, fh});
  if (!app::loadFirstLevel(*engine, o.level)) return 1;
  window->releaseCompilerCode();
  std::unique_ptr<autoplay::AutoplayBot> bot;
  if (finger)
    bot =
        std::make_unique<autoplay::AutoplayBot>(*engine, *finger, autoplay::BotDef{.seed = o.seed});

  // An interrupt closes the window like its close button, so the settings are committed.
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  // One frame per refresh of the display. Where the swap waits for the display (vsync) there is
  // nothing left to sleep; where it does not (a virtual display, a driver that ignores the swap
  // interval) the loop sleeps out the rest of the frame instead of drawing as fast as it can.
  const double period = 1.0 / std::clamp(window->refreshRate(), 30, 240);
  double last = window->time();
  long long frames = 0;
  // A software rasteriser compiles a shader the first time a frame draws in a new way (a level's
  // first frames, a new panel); what that compile mapped is handed back once a second.
  double nextRelease = last + 1.0;
  while (!window->shouldClose()) {
    const double frameStart = window->time();
    window->pollEvents();
    if (gStopRequested) {
      window->requestClose();
      break;
    }
    if (window->iconified()) {
      window->waitEvents(0.25);
      last = window->time();
      continue;
    }
    const double now = window->time();
    const double dt = std::clamp(now - last, 0.0, kMaxFrameSeconds);
    last = now;
    engine->frame(static_cast<float>(dt));
    if (bot) bot->think();
    window->framebufferSize(fw, fh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A frame that shows what the window already shows is neither drawn nor swapped.
    const bool drawn = renderer->renderIfChanged(*engine, fw, fh);
    capture->service();
    if (drawn) window->showParts(renderer->drawnParts());
    if (o.frames > 0 && ++frames >= o.frames) window->requestClose();
    if (now >= nextRelease) {
      window->releaseCompilerCode();
      nextRelease = now + 1.0;
    }
    window->waitUntil(frameStart + period);
  }
  // The bot and the engine first (it commits the settings and drops the capture that points at the
  // renderer), then the GL objects while the context lives, then the window.
  bot.reset();
  engine.reset();
  renderer.reset();
  window.reset();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return 0;
}

}  // namespace

namespace otlak::app {

int playInWindow() { return play(PlayOptions{}); }

void addPlayCommand(CLI::App& root, int& exitCode) {
  auto opts = std::make_shared<PlayOptions>();
  CLI::App* cmd = root.add_subcommand("play", "Play in a window (the default with no command)");
  cmd->add_option("--size", opts->size, "Window size WIDTHxHEIGHT (default 540x960, portrait)");
  cmd->add_flag("--fullscreen", opts->fullscreen, "Fill the primary monitor");
  cmd->add_option("--data-dir", opts->dataDir, "Folder for saved settings and screenshots");
  cmd->add_option("--level", opts->level, "Level to start with (default boot)");
  cmd->add_option("--seed", opts->seed, "Random seed (default 1)")->check(otlak::app::seedNumber);
  cmd->add_option("--frames", opts->frames, "Close the window after N frames (tests)")
      ->check(otlak::app::wholeNumber);
  cmd->add_flag("--autoplay", opts->autoplay, "Let the autoplay bot play instead of the mouse");
  cmd->callback([opts, &exitCode] { exitCode = play(*opts); });
}

}  // namespace otlak::app
