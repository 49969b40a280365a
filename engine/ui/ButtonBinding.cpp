#include "engine/ui/ButtonBinding.h"

#include "engine/level/Registry.h"

namespace otlak {

void FieldCodec<ButtonBinding>::read(ButtonBinding& v, const nlohmann::json& j, FieldContext& ctx) {
  if (!j.is_object()) ctx.fail("expected an object, found " + jsonTypeName(j));
  v = ButtonBinding{};
  if (j.contains("component")) v.component = j["component"].get<std::string>();
  if (j.contains("method")) v.method = j["method"].get<std::string>();
}

nlohmann::json FieldCodec<ButtonBinding>::write(const ButtonBinding& v) {
  if (!v.bound()) return nullptr;
  return {{"target", FieldCodec<Ref<GameObject>>::write(v.target)}, {"component", v.component}, {"method", v.method}};
}

}  // namespace otlak
