/*
 * Turns JSON values into C++ fields and back through one template, FieldCodec<V>, whose
 * specialisation is picked at compile time by the type of the field. Arrays and structs hand their
 * parts to the codec of the part's own type, so kinds nest without extra code. While reading,
 * FieldScope keeps the context's pointer in step with the descent into the JSON, so that fail()
 * can name the exact spot in the LevelError it throws. A path to an object cannot be settled
 * during reading; it goes to deferObject together with a callback that fills in the field later.
 */
#pragma once
// How each kind of editor field is read from level JSON and written to the dump.
//
// Kinds: bool, int, float, string, Vec2/Vec3/Vec4, enums (an int, or a name when the enum has an
// `otlakEnumNames(E)` overload found by ADL), Ref<GameObject>, Ref<T> of a component, TemplateRef,
// std::vector of any of these, and structs that describe themselves with
// `static void reflect(otlak::StructFields<S>&)`.

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/level/JsonFile.h"
#include "engine/level/LevelError.h"
#include "engine/level/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace otlak {

class GameObject;

// What a field reader may ask of the loader. Pointers are JSON pointers into the file read.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  virtual const std::string& file() const = 0;
  virtual std::string pointer() const = 0;
  virtual void push(const std::string& token) = 0;  // descend into a key or array index
  virtual void pop() = 0;
  // Resolves a path after the whole level or template is built. `assign` returns an error text
  // ("" when fine); the loader reports it with the pointer taken now.
  virtual void deferObject(const std::string& path,
                           std::function<std::string(GameObject*)> assign) = 0;
  virtual TemplateRef loadTemplate(const std::string& name) = 0;  // throws LevelError if missing

  // Takes the file and pointer as they stand at the call, so a reader pushes the failing key or
  // index first. It throws, which is why the code after a failed check can rely on the value
  // having the right type.
  [[noreturn]] void fail(const std::string& message) {
    throw LevelError(file(), pointer(), message);
  }
};

// Pairs a push with its pop for one step of descent. The pop sits in the destructor, so the token
// stack stays balanced when a reader throws halfway; the error has copied the pointer text by
// then.
struct FieldScope {
  FieldScope(FieldContext& c, const std::string& token) : ctx(c) { ctx.push(token); }
  ~FieldScope() { ctx.pop(); }
  FieldContext& ctx;
};

std::string jsonTypeName(const nlohmann::json& j);
// Assigns a component found on the object, or says which is missing (defined in GameObject.cpp).
std::string describeObjectPath(const GameObject* obj);

// Has no body here, so a field of an unsupported type is a compile error. The second parameter
// exists for the enable_if_t specialisations, which match enums and self-describing structs.
template <class V, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static std::string kind() { return "bool"; }
  // Nothing is converted: 1 or "true" ends in fail().
  static void read(bool& v, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected a boolean, found " + jsonTypeName(j));
    v = j.get<bool>();
  }
  static nlohmann::json write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
  static std::string kind() { return "int"; }
  static void read(int& v, const nlohmann::json& j, FieldContext& ctx) {
    // This test has to come first, because is_number_integer() is also true for unsigned values.
    if (j.is_number_unsigned()) {  // read as unsigned so 2^64-1 is not taken for -1
      if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        ctx.fail("expected a 32-bit integer, found " + j.dump());
      v = static_cast<int>(j.get<std::uint64_t>());
      return;
    }
    if (j.is_number_integer()) {
      const auto x = j.get<long long>();
      if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        ctx.fail("expected a 32-bit integer, found " + j.dump());
      v = static_cast<int>(x);
      return;
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      // A float without a fraction counts as an integer: 3.0 reads as 3, while 3.5 falls through
      // to fail(). The bound keeps the cast defined, since 2147483648.0 is one past the largest
      // int.
      if (std::floor(d) == d && std::abs(d) < 2147483648.0) {
        v = static_cast<int>(d);
        return;
      }
    }
    ctx.fail("expected an integer, found " + jsonTypeName(j));
  }
  static nlohmann::json write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
  static std::string kind() { return "float"; }
  static void read(float& v, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number, found " + jsonTypeName(j));
    // finiteFloat gives nothing for a number such as 1e39, which would not fit a float.
    const auto f = finiteFloat(j);
    if (!f) ctx.fail("expected a number within float range, found " + j.dump());
    v = *f;
  }
  // The float widens to a JSON double without loss, so a finite value reads back unchanged.
  static nlohmann::json write(float v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static std::string kind() { return "string"; }
  static void read(std::string& v, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string, found " + jsonTypeName(j));
    v = j.get<std::string>();
  }
  static nlohmann::json write(const std::string& v) { return v; }
};

// Shared by the three vector types below. Components go into v one at a time, so when a later one
// fails the earlier ones have already been replaced.
template <int N>
struct VecCodec {
  using V = glm::vec<N, float, glm::defaultp>;
  static std::string kind() { return "vec" + std::to_string(N); }
  static void read(V& v, const nlohmann::json& j, FieldContext& ctx) {
    // Colours may leave out alpha.
    const bool alphaOptional = N == 4 && j.is_array() && j.size() == 3;
    if (!j.is_array() || (j.size() != static_cast<std::size_t>(N) && !alphaOptional))
      ctx.fail("expected an array of " + std::to_string(N) + " numbers, found " + jsonTypeName(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
      const auto f = finiteFloat(j[i]);
      if (!f) {
        // The index is pushed just for the failing element: [0, "x", 0] under "position" gives a
        // pointer ending in /position/1.
        FieldScope s(ctx, std::to_string(i));
        ctx.fail((j[i].is_number() ? "expected a number within float range, found "
                                   : "expected a number, found ") +
                 jsonTypeName(j[i]));
      }
      v[static_cast<int>(i)] = *f;
    }
    // The loop stopped at index 2, so the fourth part must be set here or it would keep its former
    // value: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    if (alphaOptional) v[N - 1] = 1.0f;
  }
  static nlohmann::json write(const V& v) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {};

// Holds for an enum whose otlakEnumNames overload yields a span of C strings. The codec uses a
// name's index as the enum's value, so the names must follow the values from 0 without gaps.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
                                           {
                                             otlakEnumNames(e)
                                             } -> std::convertible_to<std::span<const char* const>>;
                                         };

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string kind() { return "enum"; }
  static void read(E& v, const nlohmann::json& j, FieldContext& ctx) {
    if (j.is_number_integer()) {
      int i = 0;
      // Goes through the int codec to get its 32-bit range check before the cast.
      FieldCodec<int>::read(i, j, ctx);
      v = static_cast<E>(i);
      return;
    }
    // Dropped at compile time for enums without names, where the call below would not compile. A
    // string given for such an enum reaches the general error at the end.
    if constexpr (NamedEnum<E>) {
      if (j.is_string()) {
        const auto names = otlakEnumNames(E{});
        for (std::size_t i = 0; i < names.size(); ++i)
          if (j.get<std::string>() == names[i]) {
            v = static_cast<E>(i);
            return;
          }
        std::string list;
        for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        ctx.fail("expected one of " + list + ", found \"" + j.get<std::string>() + "\"");
      }
    }
    ctx.fail("expected an enum value, found " + jsonTypeName(j));
  }
  static nlohmann::json write(E v) {
    if constexpr (NamedEnum<E>) {
      const auto names = otlakEnumNames(E{});
      // A negative value turns into a huge index here. Like a value past the last name, it is then
      // written as a plain integer, a form read() also takes: with three names, 1 gives the second
      // name and 5 gives 5.
      const auto i = static_cast<std::size_t>(v);
      if (i < names.size()) return names[i];
    }
    return static_cast<int>(v);
  }
};

// Object and component references are paths, resolved once the whole tree exists.
template <class T>
struct FieldCodec<Ref<T>> {
  static std::string kind() {
    if constexpr (std::is_same_v<T, GameObject>)
      return "object";
    else
      return "component";
  }
  static void read(Ref<T>& v, const nlohmann::json& j, FieldContext& ctx);
  static nlohmann::json write(const Ref<T>& v);
};

template <>
struct FieldCodec<TemplateRef> {
  static std::string kind() { return "template"; }
  // Takes three forms: null for an empty reference, "template:Name" for a template loaded at once,
  // and other text as the path of an object to be looked up later.
  static void read(TemplateRef& v, const nlohmann::json& j, FieldContext& ctx) {
    if (j.is_null()) {
      v = TemplateRef{};
      return;
    }
    if (!j.is_string())
      ctx.fail("expected \"template:Name\" or an object path, found " + jsonTypeName(j));
    const std::string s = j.get<std::string>();
    // rfind with position 0 tests for the prefix alone, without searching the rest. The prefix has
    // 9 characters, so "template:Enemy" loads "Enemy".
    if (s.rfind("template:", 0) == 0) {
      v = ctx.loadTemplate(s.substr(9));
      return;
    }
    v.name = s;
    // The callback holds the raw address of the field, so the field must stay in place until the
    // deferred references are resolved.
    TemplateRef* target = &v;
    ctx.deferObject(s, [target](GameObject* obj) -> std::string {
      target->object = ObjectRef(obj);
      return "";
    });
  }
  // Works from the name, not from the object pointer. An asset gets its prefix back, a path is
  // written as it stands, and an empty name becomes null, which read() turns into an empty
  // reference.
  static nlohmann::json write(const TemplateRef& v) {
    if (v.asset) return "template:" + v.name;
    return v.name.empty() ? nlohmann::json() : nlohmann::json(v.name);
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static std::string kind() { return "array<" + FieldCodec<V>::kind() + ">"; }
  static void read(std::vector<V>& v, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_array()) ctx.fail("expected an array, found " + jsonTypeName(j));
    // Clearing before the resize gives new default elements, so a struct element that leaves out a
    // field does not inherit it from the former list.
    v.clear();
    v.resize(j.size());  // sized first: deferred references point into the elements
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldScope s(ctx, std::to_string(i));
      FieldCodec<V>::read(v[i], j[i], ctx);
    }
  }
  static nlohmann::json write(const std::vector<V>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : v) a.push_back(FieldCodec<V>::write(e));
    return a;
  }
};

// Structs that list their own fields, for arrays of records such as pool items.
template <class S>
class StructFields {
 public:
  // V is deduced from the member pointer and selects the codec that both closures call. Returning
  // *this lets reflect() chain its calls. The name serves as the JSON key; on reading, the first
  // entry with that name is used.
  template <class V>
  StructFields& field(std::string name, V S::*member) {
    entries_.push_back(Entry{name,
                             [member](S& s, const nlohmann::json& j, FieldContext& ctx) {
                               FieldCodec<V>::read(s.*member, j, ctx);
                             },
                             [member](const S& s) { return FieldCodec<V>::write(s.*member); }});
    return *this;
  }
  // The closures hide the field's type, so fields of different types fit in one vector.
  struct Entry {
    std::string name;
    std::function<void(S&, const nlohmann::json&, FieldContext&)> read;
    std::function<nlohmann::json(const S&)> write;
  };
  std::vector<Entry> entries_;
};

template <class S>
concept ReflectedStruct = requires(StructFields<S>& f) { S::reflect(f); };

template <class S>
struct FieldCodec<S, std::enable_if_t<ReflectedStruct<S>>> {
  // Runs S::reflect once, on first use, and shares the finished list between later reads and
  // writes.
  static const StructFields<S>& fields() {
    static const StructFields<S> f = [] {
      StructFields<S> out;
      S::reflect(out);
      return out;
    }();
    return f;
  }
  static std::string kind() { return "struct"; }
  // Walks the JSON keys, not the field list: a field missing from the JSON keeps the value it had,
  // and an unknown key is an error.
  static void read(S& v, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_object()) ctx.fail("expected an object, found " + jsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const auto& e : fields().entries_) {
        if (e.name != it.key()) continue;
        FieldScope s(ctx, it.key());
        e.read(v, it.value(), ctx);
        known = true;
        break;
      }
      if (!known) {
        // Pushed so that the pointer ends in the unknown key itself.
        FieldScope s(ctx, it.key());
        std::string list;
        for (const auto& e : fields().entries_) list += (list.empty() ? "" : ", ") + e.name;
        ctx.fail("unknown field \"" + it.key() + "\"; expected one of " + list);
      }
    }
  }
  static nlohmann::json write(const S& v) {
    nlohmann::json o = nlohmann::json::object();
    for (const auto& e : fields().entries_) o[e.name] = e.write(v);
    return o;
  }
};

}  // namespace otlak
