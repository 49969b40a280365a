#pragma once
// An animator controller asset: bool parameters, states with their clips, transitions and the
// default state. Parsed once per asset name and shared by every Animator that plays it.
//
// assets/animators/<name>.json:
//   {
//     "parameters": {"vuracakmi": false, "bit": false},      // bool parameters and their defaults
//     "defaultState": "Idle",                                // optional: the first state otherwise
//     "states": [
//       {"name": "Idle", "length": 1.0, "loop": true},        // length in seconds (> 0); loop:
//       default true
//       {"name": "harvest", "length": 0.8, "loop": true,
//        "tracks": [                                           // optional clip
//          {"path": "model/axe",                               // child of the animator's object
//          ("" = itself)
//           "rotation": [[0, [0, 0, 0]], [0.3, [80, 0, 0]], [1, [0, 0, 0]]],  // [t, Euler degrees]
//           "position": [[0, [0, 1, 0]], [1, [0, 2, 0]]],                      // [t, local
//           position] "scale":    [[0, [1, 1, 1]], [0.5, [1.2, 1.2, 1.2]]]}]}            // [t,
//           local scale]
//     ],
//     "transitions": [
//       {"from": "Idle", "to": "harvest", "when": {"vuracakmi": true}},  // every listed bool must
//       match
//       {"from": "Scene", "to": "New State", "exitTime": 1.0},          // normalised time reached
//       {"from": "*", "to": "Idle", "when": {"reset": true}}            // "*": from any other
//       state
//     ]
//   }
// Keys are at normalised time t in [0, 1] of one cycle, in rising order; values between keys are
// linear (Euler angles too, so a key may spin past 360), and hold before the first and after the
// last key. A transition needs "when", "exitTime" or both. Unknown keys are errors, so typos show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace otlak {

struct AnimationKey {
  float t = 0.0f;  // normalised time of one cycle, 0..1
  Vec3 value{0.0f};
};

// The keys of one child part. Empty key lists leave that channel alone.
struct AnimationTrack {
  std::string path;  // relative to the animator's object; "" is the object itself
  std::vector<AnimationKey> position, rotation, scale;  // rotation values are Euler degrees
};

struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds per cycle
  bool loop = true;     // a non-looping state holds its last pose; its normalised time grows past 1
  std::vector<AnimationTrack> tracks;
};

struct AnimatorCondition {
  int parameter = 0;  // index into parameters
  bool value = true;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 = any state other than `to`
  int to = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  std::optional<float> exitTime;              // normalised time at or past which it may fire
};

struct AnimatorParameter {
  std::string name;
  bool defaultValue = false;
};

class AnimatorController {
 public:
  // Parses a controller; throws LevelError naming file and JSON pointer on bad data.
  static AnimatorController parse(const nlohmann::json& j, const std::string& file);

  std::string name;  // asset name
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int stateIndex(std::string_view stateName) const;      // -1 if missing
  int parameterIndex(std::string_view paramName) const;  // -1 if missing
};

// Samples a key list at normalised time t (0..1); `fallback` when the list is empty.
Vec3 sampleKeys(const std::vector<AnimationKey>& keys, float t, const Vec3& fallback);

}  // namespace otlak
