/*
 * Converts a button's binding to and from JSON. Reading has two stages: keys and names are checked
 * at once, while the target path goes to deferObject with a callback that checks component and
 * method on the object and only then sets the target.
 */
#include "engine/ui/ButtonBinding.h"

#include "engine/Engine.h"
#include "engine/level/Registry.h"

namespace otlak {

void FieldCodec<ButtonBinding>::read(ButtonBinding& v, const nlohmann::json& j, FieldContext& ctx) {
  v = ButtonBinding{};
  if (j.is_null()) return;  // no click
  if (!j.is_object())
    ctx.fail("expected {\"target\", \"component\", \"method\"}, found " + jsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "method") {
      FieldScope s(ctx, it.key());
      ctx.fail("unknown key \"" + it.key() + "\"; expected target, component, method");
    }
  for (const char* key : {"target", "component", "method"}) {
    // The lookups below use j[key] on a const object, which requires the key to exist.
    if (!j.contains(key)) ctx.fail(std::string("a button binding needs \"") + key + "\"");
    FieldScope s(ctx, key);
    if (!j[key].is_string() || j[key].get<std::string>().empty())
      ctx.fail("expected a non-empty string, found " + jsonTypeName(j[key]));
  }
  v.component = j["component"].get<std::string>();
  v.method = j["method"].get<std::string>();
  FieldScope s(ctx, "target");
  // The callback keeps this address, so the binding must stay in place until it has run.
  ButtonBinding* target = &v;
  ctx.deferObject(j["target"].get<std::string>(), [target](GameObject* obj) -> std::string {
    Component* c = obj->getComponent(target->component);
    if (!c) return "the object has no component " + target->component;
    if (!c->type() || !c->type()->method(target->method))
      return target->component + " has no method \"" + target->method + "\" that buttons can call";
    target->target = ObjectRef(obj);
    return "";
  });
}

nlohmann::json FieldCodec<ButtonBinding>::write(const ButtonBinding& v) {
  // An unbound button is written as null, which read turns back into an empty binding.
  if (!v.bound()) return nullptr;
  return {{"target", FieldCodec<Ref<GameObject>>::write(v.target)},
          {"component", v.component},
          {"method", v.method}};
}

}  // namespace otlak
