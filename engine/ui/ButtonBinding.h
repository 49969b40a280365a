#pragma once
// What a button calls: a registered method of a component on a scene object, bound in level data
// as {"target": "/hud", "component": "SahneScripts", "method": "cantaUpgrade"}. The level loader
// checks after building that the object has that component and the component that method.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/level/FieldCodec.h"
#include "engine/scene/Ref.h"

namespace otlak {

struct ButtonBinding {
  Ref<GameObject> target;
  std::string component;  // registered type name
  std::string method;     // registered method name
  bool bound() const { return !method.empty(); }
};

template <>
struct FieldCodec<ButtonBinding> {
  static std::string kind() { return "buttonBinding"; }
  static void read(ButtonBinding& v, const nlohmann::json& j, FieldContext& ctx);
  static nlohmann::json write(const ButtonBinding& v);
};

}  // namespace otlak
