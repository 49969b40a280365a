#include "engine/input/InputTimeline.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace otlak {

namespace {
[[noreturn]] void bad(const std::string& src, const std::string& ptr, const std::string& msg) {
  throw std::runtime_error(src + ": " + ptr + ": " + msg);
}

float number(const nlohmann::json& e, const char* key, const std::string& src, const std::string& ptr) {
  if (!e.contains(key) || !e[key].is_number()) bad(src, ptr + "/" + key, "expected a number");
  return e[key].get<float>();
}
}  // namespace

InputTimeline InputTimeline::parse(const nlohmann::json& j, const std::string& src) {
  InputTimeline t;
  if (!j.is_object()) bad(src, "", "expected an object with \"events\"");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "screen" && it.key() != "events") bad(src, "/" + it.key(), "unknown key; expected \"screen\" or \"events\"");
  if (j.contains("screen")) {
    const auto& s = j["screen"];
    if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer() ||
        s[0].get<int>() <= 0 || s[1].get<int>() <= 0)
      bad(src, "/screen", "expected [width, height] in whole pixels above 0");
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
      if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<long long>() < 0)
        bad(src, ptr + "/frame", "expected a frame number of 0 or more");
      ev.frame = e["frame"].get<long long>();
      if (e.contains("pointer")) {
        const auto& p = e["pointer"];
        const std::string kind = p.is_string() ? p.get<std::string>() : "";
        if (kind == "down") ev.kind = Event::Down;
        else if (kind == "move") ev.kind = Event::Move;
        else if (kind == "up") ev.kind = Event::Up;
        else bad(src, ptr + "/pointer", "expected \"down\", \"move\" or \"up\"");
        if (e.contains("x") || e.contains("y")) {
          ev.position = Vec2(number(e, "x", src, ptr), number(e, "y", src, ptr));
          ev.hasPosition = true;
        } else if (ev.kind != Event::Up) {
          bad(src, ptr, "a pointer \"" + kind + "\" needs \"x\" and \"y\"");
        }
      } else if (e.contains("key")) {
        ev.kind = Event::KeyPress;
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
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open the input timeline");
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(path + ": not valid JSON: " + e.what());
  }
  return parse(j, path);
}

void InputTimeline::add(const Event& e) {
  auto it = std::upper_bound(events_.begin(), events_.end(), e.frame,
                             [](long long f, const Event& x) { return f < x.frame; });
  events_.insert(it, e);
}

void InputTimeline::feed(Input& input, long long frame) {
  if (hasScreen_) input.setScreen(screen_);
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Event::Down: input.pointerDown(e.position); break;
      case Event::Move: input.pointerMove(e.position); break;
      case Event::Up:
        if (e.hasPosition) input.pointerUp(e.position);
        else input.pointerUp();
        break;
      case Event::KeyPress: input.pressKey(e.key); break;
    }
  }
}

}  // namespace otlak
