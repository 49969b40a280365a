/*
 * Holds the table of component types, looked up by registered name or by C++ type. One map owns
 * the entries and the other points into them, so lookups return borrowed pointers, null when
 * nothing matches. The describer words a JSON value for error messages.
 */
#include "engine/level/Registry.h"

#include <stdexcept>

namespace otlak {

std::string jsonTypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an integer (" + j.dump() + ")";
    case nlohmann::json::value_t::number_float:
      return "a number (" + j.dump() + ")";
    case nlohmann::json::value_t::string:
      return "a string (" + j.dump() + ")";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  // If a name was added twice, the first one registered wins.
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const std::function<void(Component&)>* TypeInfo::method(std::string_view n) const {
  auto it = methods.find(n);
  return it == methods.end() ? nullptr : &it->second;
}

TypeInfo& Registry::addType(std::string name, std::type_index type) {
  // Checked before either map changes, so a refused duplicate leaves the registry as it was.
  if (byName_.count(name)) throw std::logic_error("component type registered twice: " + name);
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  // The entry lives on the heap, so this reference and the byType_ pointer survive the move below.
  TypeInfo& ref = *info;
  byType_[type] = &ref;
  byName_.emplace(std::move(name), std::move(info));
  return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::typeNames() const {
  std::vector<std::string> out;
  // Names come out sorted, as the map iterates by key.
  for (const auto& [n, _] : byName_) out.push_back(n);
  return out;
}

}  // namespace otlak
