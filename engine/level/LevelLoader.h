#pragma once
// Builds levels and templates from JSON, and clones. A level file:
//   {"objects": [ OBJECT, ... ]}
// OBJECT: {"name": "farmer", "tag": "Player", "active": true, "position": [x, y, z],
//          "rotation": [pitch, yaw, roll] (degrees), "scale": [x, y, z],
//          "components": [{"type": "PlayerController", "dragSpeed": 75}, ...],
//          "children": [ OBJECT, ... ]}
//   or an instance: {"template": "Cow", "name": ..., "position": ..., ...,
//          "overrides": {"model/head": {"active": false, "components": {"Animator": {...}}}},
//          "components": [...added...], "children": [...added...]}
// References are paths: "/farmer" (absolute), "./blade" or "blade" (below the component's
// object), "../x"; templates are "template:Name" or an object path. Every reference is resolved
// after the whole tree is built and before any awake. Errors are LevelError (file, pointer, what).
// Bounded: nesting (children and templates), objects and components per object have limits, and
// template cycles — in the files or through clones made while cloning — are refused with the chain.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/level/Template.h"

namespace otlak {

class Engine;
class GameObject;
class BuildContext;

class LevelLoader {
 public:
  static constexpr int kMaxDepth = 64;               // children and template nesting, nested clones
  static constexpr std::size_t kMaxObjects = 20000;  // per level; per scene for clones
  static constexpr std::size_t kMaxComponents = 64;  // per object

  explicit LevelLoader(Engine& engine) : engine_(&engine) {}

  // Reads assets/levels/<name>.json. Throws LevelError (bad name, missing file, bad JSON).
  nlohmann::json readLevel(const std::string& name) const;
  std::filesystem::path levelPath(const std::string& name) const;
  // Builds a level's objects, not yet live. On error nothing is left behind and it throws.
  std::vector<GameObject*> build(const nlohmann::json& level, const std::string& file);

  // A template asset, parsed once and cached. Throws LevelError.
  TemplateRef loadTemplate(const std::string& name);
  // Clones a template at a world placement; live, awake/onEnable already run. Throws.
  GameObject& instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                          GameObject* parent);
  // An object as template JSON, references as paths (what cloning a scene object copies).
  nlohmann::json serialize(const GameObject& obj) const;

 private:
  friend class BuildContext;
  GameObject& buildObject(const nlohmann::json& j, GameObject* parent, BuildContext& ctx);
  void readComponents(GameObject& obj, const nlohmann::json& list, BuildContext& ctx);
  void applyPlacement(GameObject& obj, const nlohmann::json& j, BuildContext& ctx, bool isInstance);
  void applyOverride(GameObject& target, const nlohmann::json& patch, BuildContext& ctx);
  std::shared_ptr<const nlohmann::json> templateJson(const std::string& name, BuildContext* ctx);
  std::filesystem::path templatePath(const std::string& name) const;
  std::string cloneLabel(const TemplateRef& tmpl) const;

  Engine* engine_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>> templates_;
  std::vector<std::string> cloneChain_;  // clones being made, outermost first
  std::vector<std::pair<const GameObject*, std::string>>
      cloneOrigins_;  // their roots while they wake
};

}  // namespace otlak
