/*
 * Reads a scripted input timeline from JSON and replays it into Input frame by frame. parse()
 * checks each event before add() files it by frame, and the first fault throws an error that names
 * the source and the JSON pointer. feed() then walks the sorted list with next_, which only moves
 * forward, so frames must be fed in ascending order.
 */
#include "engine/input/InputTimeline.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "engine/core/Concat.h"
#include "engine/level/JsonFile.h"

namespace otlak {

namespace {
[[noreturn]] void bad(const std::string& src, const std::string& ptr, const std::string& msg) {
  throw std::runtime_error(src + ": " + (ptr.empty() ? "/" : ptr) + ": " + msg);
}

float number(const nlohmann::json& e, const char* key, const std::string& src,
             const std::string& ptr) {
  // The key is tested first because operator[] on a const JSON object requires it to exist.
  if (!e.contains(key) || !e[key].is_number()) bad(src, ptr + "/" + key, "expected a number");
  const auto v = finiteFloat(e[key]);
  if (!v) bad(src, ptr + "/" + key, "expected a number within float range, found " + e[key].dump());
  return *v;
}

// A whole number in [lo, hi], whatever JSON number type holds it.
bool wholeIn(const nlohmann::json& j, long long lo, long long hi) {
  // Unsigned values also count as integers in this library, so they are handled first: 2^63 read
  // as long long would turn negative. Testing against hi before the cast keeps the cast in range.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    return hi >= 0 && u <= static_cast<std::uint64_t>(hi) && static_cast<long long>(u) >= lo;
  }
  if (j.is_number_integer()) return j.get<long long>() >= lo && j.get<long long>() <= hi;
  // A number written as 3.0 is stored as floating point and ends up here, refused.
  return false;
}
}  // namespace

InputTimeline InputTimeline::parse(const nlohmann::json& j, const std::string& src) {
  InputTimeline t;
  if (!j.is_object()) bad(src, "", "expected an object with \"events\"");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "screen" && it.key() != "events")
      bad(src, concat("/", escapePointerToken(it.key())),
          "unknown key; expected \"screen\" or \"events\"");
  if (j.contains("screen")) {
    const auto& s = j["screen"];
    const long long maxSide = std::numeric_limits<int>::max();
    // The upper bound makes the get<int>() calls below lossless, and the lower bound keeps zero
    // sizes out of the screen.
    if (!s.is_array() || s.size() != 2 || !wholeIn(s[0], 1, maxSide) || !wholeIn(s[1], 1, maxSide))
      bad(src, "/screen",
          "expected [width, height] in whole pixels, each from 1 to " + std::to_string(maxSide));
    t.setScreen(Screen{s[0].get<int>(), s[1].get<int>()});
  }
  if (j.contains("events")) {
    const auto& evs = j["events"];
    if (!evs.is_array()) bad(src, "/events", "expected an array");
    for (std::size_t i = 0; i < evs.size(); ++i) {
      const std::string ptr = "/events/" + std::to_string(i);
      const auto& e = evs[i];
      if (!e.is_object()) bad(src, ptr, "expected an object");
      Event ev;
      if (!e.contains("frame") || !wholeIn(e["frame"], 0, std::numeric_limits<long long>::max()))
        bad(src, ptr + "/frame", "expected a frame number of 0 or more");
      ev.frame = e["frame"].get<long long>();
      // An event that carries both "pointer" and "key" is read as a pointer event, and its key is
      // ignored.
      if (e.contains("pointer")) {
        const auto& p = e["pointer"];
        // A value that isn't a string matches none of the kinds below and ends in the same error
        // as a misspelt one.
        const std::string kind = p.is_string() ? p.get<std::string>() : "";
        if (kind == "down")
          ev.kind = Event::Down;
        else if (kind == "move")
          ev.kind = Event::Move;
        else if (kind == "up")
          ev.kind = Event::Up;
        else
          bad(src, ptr + "/pointer", "expected \"down\", \"move\" or \"up\"");
        // Either coordinate makes both required, so an "up" with only "x" fails in number(). An
        // "up" with neither is valid and releases at the pointer's last position.
        if (e.contains("x") || e.contains("y")) {
          ev.position = Vec2(number(e, "x", src, ptr), number(e, "y", src, ptr));
          ev.hasPosition = true;
        } else if (ev.kind != Event::Up) {
          bad(src, ptr, "a pointer \"" + kind + "\" needs \"x\" and \"y\"");
        }
      } else if (e.contains("key")) {
        ev.kind = Event::KeyPress;
        // The test also does the work: keyFromName() fills ev.key when it succeeds.
        if (!e["key"].is_string() || !keyFromName(e["key"].get<std::string>(), ev.key))
          bad(src, ptr + "/key", "expected \"Delete\", \"S\" or \"A\"");
      } else {
        bad(src, ptr, "expected \"pointer\" or \"key\"");
      }
      t.add(ev);
    }
  }
  return t;
}

InputTimeline InputTimeline::load(const std::string& path) {
  return parse(readJsonFile(path, "input timeline"), path);
}

void InputTimeline::add(const Event& e) {
  // upper_bound places an event after those already there for the same frame, so a down and an up
  // in one frame keep their order. Frames added as 5, 3, 5 are stored as 3, 5, 5, with the first 5
  // still ahead of the second.
  auto it = std::upper_bound(events_.begin(), events_.end(), e.frame,
                             [](long long f, const Event& x) { return f < x.frame; });
  // Add events before replay starts: next_ is an index, and an insert ahead of it would shift an
  // event already fed back under it.
  events_.insert(it, e);
}

void InputTimeline::feed(Input& input, long long frame) {
  // Applied again on each feed, so the timeline's size overrides one set elsewhere between frames.
  if (hasScreen_) input.setScreen(screen_);
  // The test is <= so that skipped frames catch up: if feed() goes from frame 2 to 5, events for
  // 3, 4 and 5 all arrive in this call.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Event::Down:
        input.pointerDown(e.position);
        break;
      case Event::Move:
        input.pointerMove(e.position);
        break;
      case Event::Up:
        if (e.hasPosition)
          input.pointerUp(e.position);
        else
          input.pointerUp();
        break;
      case Event::KeyPress:
        input.pressKey(e.key);
        break;
    }
  }
}

}  // namespace otlak
