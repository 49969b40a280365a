#pragma once
// A template: a reusable object tree that levels and pools clone. Either a template asset
// ("template:Milk", assets/templates/Milk.json) or an object of the scene used as one
// ("/gidecekOt").

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Ref.h"

namespace otlak {

struct TemplateRef {
  std::string name;                             // asset name or object path, for messages
  std::shared_ptr<const nlohmann::json> asset;  // parsed template asset, or null
  ObjectRef object;                             // scene object cloned instead, or empty

  bool valid() const { return asset || object; }
  explicit operator bool() const { return valid(); }
};

}  // namespace otlak
