/*
 * Turns a controller's JSON into checked, index-based data and samples its key lists. A Reader
 * checks each value's type and range and throws with the pointer of the offending value, so a
 * controller is returned complete or not at all. Parameters and states are read first because the
 * default state and the transitions refer to them by name and are stored as indices. Playback
 * relies on these checks: it uses the indices and divides by the state length without testing the
 * data again.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <set>

#include "engine/level/FieldCodec.h"
#include "engine/level/LevelError.h"

namespace otlak {

namespace {

// Reads one controller file, keeping the JSON pointer of the value being read for messages.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  // Marked noreturn because callers go on to use the value right after a failed check, as number()
  // does with its optional.
  [[noreturn]] void fail(const std::string& pointer, const std::string& message) const {
    throw LevelError(file_, pointer, message);
  }

  // Expects an object, so callers run object() first. A "lenght" in the first state is reported at
  // /states/0/lenght with the list "length, loop, name, tracks", sorted because the keys are in a
  // set.
  void onlyKeys(const nlohmann::json& j, const std::string& at,
                const std::set<std::string>& keys) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (keys.count(it.key())) continue;
      std::string list;
      for (const auto& k : keys) list += (list.empty() ? "" : ", ") + k;
      fail(at + "/" + escapePointerToken(it.key()),
           "unknown key \"" + it.key() + "\"; expected one of " + list);
    }
  }

  // Returns its argument so the check can wrap an access in one expression; the reference is good
  // only as long as the caller's JSON.
  const nlohmann::json& object(const nlohmann::json& j, const std::string& at) const {
    if (!j.is_object()) fail(at, "expected an object, found " + jsonTypeName(j));
    return j;
  }
  const nlohmann::json& array(const nlohmann::json& j, const std::string& at) const {
    if (!j.is_array()) fail(at, "expected an array, found " + jsonTypeName(j));
    return j;
  }
  std::string string(const nlohmann::json& j, const std::string& at) const {
    if (!j.is_string()) fail(at, "expected a string, found " + jsonTypeName(j));
    return j.get<std::string>();
  }
  bool boolean(const nlohmann::json& j, const std::string& at) const {
    if (!j.is_boolean()) fail(at, "expected a boolean, found " + jsonTypeName(j));
    return j.get<bool>();
  }
  float number(const nlohmann::json& j, const std::string& at) const {
    if (!j.is_number()) fail(at, "expected a number, found " + jsonTypeName(j));
    const auto v = finiteFloat(j);
    if (!v) fail(at, "expected a finite number, found " + j.dump());
    return *v;
  }
  Vec3 vec3(const nlohmann::json& j, const std::string& at) const {
    if (!j.is_array() || j.size() != 3)
      fail(at, "expected an array of 3 numbers, found " + jsonTypeName(j));
    return Vec3(number(j[0], at + "/0"), number(j[1], at + "/1"), number(j[2], at + "/2"));
  }

  // An empty array is accepted and gives an empty list, which leaves the channel alone just as
  // omitting it does.
  std::vector<AnimationKey> keys(const nlohmann::json& j, const std::string& at) const {
    std::vector<AnimationKey> out;
    array(j, at);
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string p = at + "/" + std::to_string(i);
      if (!j[i].is_array() || j[i].size() != 2)
        fail(p, "expected a key [t, [x, y, z]], found " + jsonTypeName(j[i]));
      AnimationKey k;
      k.t = number(j[i][0], p + "/0");
      if (k.t < 0.0f || k.t > 1.0f)
        fail(p + "/0", "key time must be in 0..1 (normalised time of one cycle)");
      // Equal times are allowed and make the value jump. Falling times are refused because
      // sampleKeys searches for the first key at or after t.
      if (!out.empty() && k.t < out.back().t) fail(p + "/0", "key times must not go down");
      k.value = vec3(j[i][1], p + "/1");
      out.push_back(k);
    }
    return out;
  }

 private:
  // A reference, not a copy: the file name has to outlive the reader, which parse ensures by
  // keeping the reader local.
  const std::string& file_;
};

}  // namespace

AnimatorController AnimatorController::parse(const nlohmann::json& j, const std::string& file) {
  const Reader r(file);
  AnimatorController c;
  r.object(j, "");
  r.onlyKeys(j, "", {"parameters", "defaultState", "states", "transitions"});

  if (j.contains("parameters")) {
    const auto& ps = r.object(j["parameters"], "/parameters");
    // nlohmann::json keeps object keys sorted, so parameter indices follow the names' order and
    // not the file's.
    for (auto it = ps.begin(); it != ps.end(); ++it)
      c.parameters.push_back(AnimatorParameter{
          it.key(), r.boolean(it.value(), "/parameters/" + escapePointerToken(it.key()))});
  }

  if (!j.contains("states")) r.fail("/states", "a controller needs at least one state");
  const auto& states = r.array(j["states"], "/states");
  if (states.empty()) r.fail("/states", "a controller needs at least one state");
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string at = "/states/" + std::to_string(i);
    const auto& s = r.object(states[i], at);
    r.onlyKeys(s, at, {"name", "length", "loop", "tracks"});
    AnimatorState st;
    if (!s.contains("name")) r.fail(at, "a state needs a \"name\"");
    st.name = r.string(s["name"], at + "/name");
    if (st.name.empty()) r.fail(at + "/name", "a state name may not be empty");
    // Looks only at the states added so far, so the second of two equal names is the one reported.
    // Names must be unique because lookups return the first match.
    if (c.stateIndex(st.name) >= 0)
      r.fail(at + "/name", "a second state named \"" + st.name + "\"");
    if (s.contains("length")) st.length = r.number(s["length"], at + "/length");
    // Without "length" the default of 1 second stands. The length must be positive because
    // normalised time is the time in state divided by it.
    if (!(st.length > 0.0f)) r.fail(at + "/length", "a state's length must be more than 0 seconds");
    if (s.contains("loop")) st.loop = r.boolean(s["loop"], at + "/loop");
    if (s.contains("tracks")) {
      const auto& tracks = r.array(s["tracks"], at + "/tracks");
      for (std::size_t k = 0; k < tracks.size(); ++k) {
        const std::string tp = at + "/tracks/" + std::to_string(k);
        const auto& t = r.object(tracks[k], tp);
        r.onlyKeys(t, tp, {"path", "position", "rotation", "scale"});
        AnimationTrack tr;
        // Without "path" the track moves the animator's own object.
        if (t.contains("path")) tr.path = r.string(t["path"], tp + "/path");
        if (t.contains("position")) tr.position = r.keys(t["position"], tp + "/position");
        if (t.contains("rotation")) tr.rotation = r.keys(t["rotation"], tp + "/rotation");
        if (t.contains("scale")) tr.scale = r.keys(t["scale"], tp + "/scale");
        st.tracks.push_back(std::move(tr));
      }
    }
    c.states.push_back(std::move(st));
  }

  // Left out, the index stays 0, which is valid because at least one state was required above.
  if (j.contains("defaultState")) {
    const std::string name = r.string(j["defaultState"], "/defaultState");
    c.defaultState = c.stateIndex(name);
    if (c.defaultState < 0) r.fail("/defaultState", "no state named \"" + name + "\"");
  }

  if (j.contains("transitions")) {
    const auto& ts = r.array(j["transitions"], "/transitions");
    for (std::size_t i = 0; i < ts.size(); ++i) {
      const std::string at = "/transitions/" + std::to_string(i);
      const auto& t = r.object(ts[i], at);
      r.onlyKeys(t, at, {"from", "to", "when", "exitTime"});
      AnimatorTransition tr;
      if (!t.contains("from")) r.fail(at, "a transition needs \"from\" (a state name or \"*\")");
      if (!t.contains("to")) r.fail(at, "a transition needs \"to\"");
      const std::string from = r.string(t["from"], at + "/from");
      // For "*" the index keeps its default of -1, which advance reads as any state but the
      // target.
      if (from != "*") {
        tr.from = c.stateIndex(from);
        if (tr.from < 0) r.fail(at + "/from", "no state named \"" + from + "\"");
      }
      const std::string to = r.string(t["to"], at + "/to");
      tr.to = c.stateIndex(to);
      if (tr.to < 0) r.fail(at + "/to", "no state named \"" + to + "\"");
      if (t.contains("when")) {
        const auto& w = r.object(t["when"], at + "/when");
        for (auto it = w.begin(); it != w.end(); ++it) {
          // Resolved to an index here, so a misspelt parameter fails at load and playback needs no
          // name lookup.
          const int p = c.parameterIndex(it.key());
          if (p < 0)
            r.fail(at + "/when/" + escapePointerToken(it.key()),
                   "no parameter named \"" + it.key() + "\"");
          tr.conditions.push_back(AnimatorCondition{
              p, r.boolean(it.value(), at + "/when/" + escapePointerToken(it.key()))});
        }
      }
      if (t.contains("exitTime")) {
        // May be more than 1: 2.0 lets a looping state finish two cycles first.
        tr.exitTime = r.number(t["exitTime"], at + "/exitTime");
        if (*tr.exitTime < 0.0f) r.fail(at + "/exitTime", "exitTime must not be negative");
      }
      // With neither, the transition would fire on the first frame in its state. An empty "when"
      // object counts as none, since it adds no conditions.
      if (tr.conditions.empty() && !tr.exitTime)
        r.fail(at, "a transition needs \"when\" (bool conditions) or \"exitTime\"");
      // The order in the file is kept and acts as priority, because advance takes the first
      // transition that fits.
      c.transitions.push_back(std::move(tr));
    }
  }
  // The asset name is still empty here; AnimationSystem::controller fills it in.
  return c;
}

// Exact, case-sensitive linear search. During parse it sees only the states read so far, which the
// duplicate check relies on.
int AnimatorController::stateIndex(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::parameterIndex(std::string_view n) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

// Needs keys in rising time order, as the parser enforces.
Vec3 sampleKeys(const std::vector<AnimationKey>& keys, float t, const Vec3& fallback) {
  if (keys.empty()) return fallback;
  // These two lines hold the end values outside the keyed range; they also make a list with a
  // single key constant.
  if (t <= keys.front().t) return keys.front().value;
  if (t >= keys.back().t) return keys.back().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const AnimationKey& b = keys[i];
    // Stops at the first key at or after t. With two keys at 0.5, t = 0.5 gives the first one's
    // value, and any later t starts from the second.
    if (t > b.t) continue;
    const AnimationKey& a = keys[i - 1];
    const float span = b.t - a.t;
    // For rotation keys of 0 degrees at 0, 80 at 0.3 and 0 at 1, t = 0.65 falls in the last
    // segment: (0.65 - 0.3) / 0.7 = 0.5, which gives 40 degrees.
    return span > 0.0f ? glm::mix(a.value, b.value, (t - a.t) / span) : b.value;
  }
  return keys.back().value;
}

}  // namespace otlak
