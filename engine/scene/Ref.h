#pragma once
// Handles to scene objects and components: index + generation, reading empty once the target is
// destroyed. Zero generation means empty. A Ref never owns; the scene owns every object.

#include <cstdint>
#include <type_traits>

namespace otlak {

class Scene;
class GameObject;
class Component;

struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = empty
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(const Handle&, const Handle&) = default;
};

// Resolves a handle against its scene; defined in Scene.cpp.
GameObject* resolveHandle(const Scene* scene, Handle handle);

template <class T = GameObject>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // empty when target is null
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : scene_(other.scene_), handle_(other.handle_), ptr_(other.ptr_) {}

  T* get() const {
    GameObject* owner = resolveHandle(scene_, handle_);
    return owner ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Ref(); }
  Handle handle() const { return handle_; }  // of the owning object

 private:
  template <class U>
  friend class Ref;
  const Scene* scene_ = nullptr;
  Handle handle_;
  T* ptr_ = nullptr;
};

using ObjectRef = Ref<GameObject>;

}  // namespace otlak
