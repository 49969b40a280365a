#pragma once
// The component registry: each component type's name, factory, level-editable fields and the
// methods that may be called by name. The same table drives level loading, errors and the dump.
//
// Each module fills it in one registration function (engine/EngineModule.cpp, game/GameModule.cpp):
//
//   registry.add<PlayerController>("PlayerController")
//       .field("dragSpeed", &PlayerController::dragSpeed)
//       .method("sellexit", &PlayerController::sellexit);

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/level/FieldCodec.h"
#include "engine/scene/GameObject.h"

namespace otlak {

class Component;

struct FieldInfo {
  std::string name;
  std::string kind;  // "bool", "int", "float", "string", "vec3", "enum", "object", "component:T",
                     // "template", "array<...>"
  std::function<void(Component&, const nlohmann::json&, FieldContext&)> read;  // throws LevelError
  std::function<nlohmann::json(const Component&)> write;                       // for the dump
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::map<std::string, std::function<void(Component&)>, std::less<>> methods;
  std::uint8_t hooks = Component::kAllHooks;  // Component::hookMask of the type

  const FieldInfo* field(std::string_view n) const;
  const std::function<void(Component&)>* method(std::string_view n) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  template <class V>
  TypeBuilder& field(std::string name, V T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldCodec<V>::kind();
    f.read = [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
      FieldCodec<V>::read(static_cast<T&>(c).*member, j, ctx);
    };
    f.write = [member](const Component& c) {
      return FieldCodec<V>::write(static_cast<const T&>(c).*member);
    };
    info_->fields.push_back(std::move(f));
    return *this;
  }

  // A value shown in the dump that level data cannot set (an animator's current state, say).
  TypeBuilder& dumpOnly(std::string name, std::function<nlohmann::json(const T&)> get) {
    FieldInfo f;
    f.name = name;
    f.kind = "read-only";
    f.read = [name = std::move(name)](Component&, const nlohmann::json&, FieldContext& ctx) {
      ctx.fail("\"" + name + "\" is read-only and cannot be set in level data");
    };
    f.write = [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); };
    info_->fields.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& method(std::string name, void (T::*fn)()) {
    info_->methods[std::move(name)] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
    return *this;
  }

 private:
  TypeInfo* info_;
};

class Registry {
 public:
  template <class T>
  TypeBuilder<T> add(std::string name) {
    TypeInfo& info = addType(std::move(name), typeid(T));
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.hooks = Component::hookMask<T>();
    return TypeBuilder<T>(info);
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<std::string> typeNames() const;

 private:
  TypeInfo& addType(std::string name, std::type_index type);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class T>
void FieldCodec<Ref<T>>::read(Ref<T>& v, const nlohmann::json& j, FieldContext& ctx) {
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    v = Ref<T>();
    return;
  }
  if (!j.is_string()) ctx.fail("expected an object path, found " + jsonTypeName(j));
  Ref<T>* target = &v;
  ctx.deferObject(j.get<std::string>(), [target](GameObject* obj) -> std::string {
    if constexpr (std::is_same_v<T, GameObject>) {
      *target = Ref<T>(obj);
    } else {
      T* c = obj->getComponent<T>();
      if (!c) return "the object has no component of the referenced type";
      *target = Ref<T>(c);
    }
    return "";
  });
}

template <class T>
nlohmann::json FieldCodec<Ref<T>>::write(const Ref<T>& v) {
  if (!v) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>)
    return v->path();
  else
    return v->gameObject().path();
}

}  // namespace otlak
