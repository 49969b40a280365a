/*
 * Feeds raw bytes to the engine's readers and decides what counts as a failure. byName turns a
 * name into one of the targets; the JSON ones accept either a successful load or an error that
 * names a data file and a JSON pointer, and finding() aborts the process when a check fails. Level
 * and settings inputs have to be real files, so they go through a per-process folder that lives
 * across runs. What one run changes there is undone before the next, or a result would depend on
 * earlier inputs.
 */
#include "fuzz/FuzzTargets.h"

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

#include "engine/Engine.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/ClipSynth.h"
#include "engine/input/InputTimeline.h"
#include "engine/level/JsonFile.h"
#include "engine/level/LevelError.h"
#include "engine/settings/SqliteSettingsStore.h"

namespace fs = std::filesystem;

namespace otlak::fuzz {

namespace {

// Aborts instead of throwing, since some checks run inside try blocks whose handlers would take a
// thrown finding for a reader's own error.
[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

// The error must say where: a file, and (in its text) a pointer after it.
void checkNamed(const LevelError& e, const std::string& file) {
  // Another .json name is accepted because the mistake may sit in a template or animator the level
  // uses, not in the level itself.
  if (e.file() != file && e.file().find(".json") == std::string::npos)
    finding(std::string("error names no data file: ") + e.what());
  if (std::string_view(e.what()).find(": /") == std::string_view::npos)
    finding(std::string("error names no JSON pointer: ") + e.what());
}

// One folder per process for files the targets read, removed at exit.
const fs::path& workDir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("otlak-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(workDir(), ec);
    });
    return d;
  }();
  return dir;
}

void writeText(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A copy of the real templates and animators, so level inputs may use them.
const fs::path& assetsCopy() {
  static const fs::path dir = [] {
    const fs::path d = workDir() / "assets";
    fs::create_directories(d / "levels");
    for (const char* sub : {"templates", "animators"})
      fs::copy(fs::path(OTLAK_SOURCE_ASSETS_DIR) / sub, d / sub, fs::copy_options::recursive);
    return d;
  }();
  return dir;
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The input is level JSON, optionally followed by template sections. For example, a level, then a
// line "#template coin", then more text writes that text to templates/coin.json for this run, so
// one input can exercise a level together with its templates.
void level(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path& assets = assetsCopy();
  // Split off "#template NAME" sections.
  constexpr std::string_view kMark = "\n#template ";
  std::string_view levelText = input;
  std::map<std::string, std::optional<std::string>>
      replaced;  // name -> original text (none: new file)
  std::size_t at = input.find(kMark);
  if (at != std::string_view::npos) levelText = input.substr(0, at);
  while (at != std::string_view::npos) {
    const std::size_t nameStart = at + kMark.size();
    const std::size_t nameEnd = input.find('\n', nameStart);
    const std::size_t next =
        nameEnd == std::string_view::npos ? nameEnd : input.find(kMark, nameEnd);
    const std::string name(
        input.substr(nameStart, nameEnd == std::string_view::npos ? nameEnd : nameEnd - nameStart));
    const std::string_view body =
        nameEnd == std::string_view::npos
            ? std::string_view()
            : input.substr(nameEnd + 1, next == std::string_view::npos ? next : next - nameEnd - 1);
    // Advanced before the check below, because its continue would otherwise meet the same section
    // for ever.
    at = next;
    // The name becomes a file name, so one the engine would refuse as a level name is skipped. For
    // a repeated name the first section wins; a second pass would save the first section's text as
    // the original and restore that.
    if (!Engine::validLevelName(name) || replaced.count(name)) continue;
    const fs::path file = assets / "templates" / (name + ".json");
    replaced[name] = fs::exists(file) ? std::optional<std::string>(readText(file)) : std::nullopt;
    writeText(file, body);
  }
  writeText(assets / "levels" / "fuzz.json", levelText);
  {
    // A new engine for each input, in its own scope so that it is gone before the templates are
    // put back.
    EngineDef def;
    def.assetsDir = assets;
    def.echoLog = false;
    Engine engine(std::move(def));
    try {
      engine.loadLevelNow("fuzz");
    } catch (const LevelError& e) {
      checkNamed(e, (assets / "levels" / "fuzz.json").string());
    } catch (const std::exception& e) {
      finding(std::string("load failed with an error that is not a LevelError: ") + e.what());
    }
  }
  for (const auto& [name, original] : replaced) {
    const fs::path file = assets / "templates" / (name + ".json");
    if (original)
      writeText(file, *original);
    else
      fs::remove(file);
  }
}

namespace {
// A JSON reader over the input as one file: its errors must name that file and a pointer.
template <class Parse>
void parseJson(const std::uint8_t* data, std::size_t size, const std::string& file, Parse parse) {
  try {
    parse(parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), file), file);
  } catch (const LevelError& e) {
    checkNamed(e, file);
  } catch (const std::runtime_error& e) {  // the timeline's own errors: "<file>: <pointer>: ..."
    // rfind from position 0 is a starts-with test: the text must begin with, say,
    // "fuzz-timeline.json: /". Exceptions that are not runtime_errors pass both handlers and end
    // the process.
    if (std::string_view(e.what()).rfind(file + ": /", 0) != 0)
      finding(std::string("error names no file and pointer: ") + e.what());
  }
}
}  // namespace

void animator(const std::uint8_t* data, std::size_t size) {
  parseJson(data, size, "fuzz-animator.json", AnimatorController::parse);
}

void timeline(const std::uint8_t* data, std::size_t size) {
  parseJson(data, size, "fuzz-timeline.json", InputTimeline::parse);
}

void clips(const std::uint8_t* data, std::size_t size) {
  parseJson(data, size, "fuzz-clips.json", [](const nlohmann::json& j, const std::string& file) {
    // Every clip a bank within its budgets holds can be made: no crash, no hang, and the samples
    // come out as long as the bank said.
    const ClipBank bank = parseClipBank(j, file);
    std::size_t samples = 0;
    for (const auto& [name, clip] : bank.clips) {
      const auto made = synthesise(clip, bank.sampleRate);
      if (made.size() != clipSamples(clip, bank.sampleRate))
        finding("clip " + name + " came out " + std::to_string(made.size()) + " samples long");
      samples += made.size();
    }
    // Counts samples really made, so a bank that understated its size is caught too.
    if (samples > ClipBudget::kMaxBankSamples) finding("a bank over its sample budget loaded");
  });
}

void settings(const std::uint8_t* data, std::size_t size) {
  const fs::path dir = workDir() / "settings";
  std::error_code ec;
  // Clears the whole folder, not just the database, because SQLite may leave journal files beside
  // it that would affect the next open.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path file = dir / "settings.db";
  writeText(file, std::string_view(reinterpret_cast<const char*>(data), size));
  Log log;
  log.setEcho(false);
  {
    // The inner scope closes the store before its folder is removed.
    auto store = SqliteSettingsStore::open(file, log, SqliteSettingsDef{0.0});
    for (const auto& [key, value] : store->snapshot()) {
      if (const auto* f = std::get_if<float>(&value); f && std::isnan(*f))
        finding("a NaN was loaded for " + key);
      store->hasKey(key);
    }
    // Writing back what was read, and something new, goes through the same file.
    store->setInt("Para", store->getInt("Para", 0));
    store->setFloat("fuzz", 1.5f);
    store->commit();
  }
  fs::remove_all(dir, ec);
}

// Returns null for an unknown name, which the regression test checks. That test also looks up its
// input folders by these strings, so renaming one means renaming the folder.
Target byName(const std::string& name) {
  if (name == "level") return &level;
  if (name == "animator") return &animator;
  if (name == "timeline") return &timeline;
  if (name == "settings") return &settings;
  if (name == "clips") return &clips;
  return nullptr;
}

}  // namespace otlak::fuzz
