#pragma once
// Find-or-create access to the one behaviour of type T in the loaded level. The cached instance is
// a handle, so it reads empty once its object is destroyed (a level change) and the next access
// finds the new level's instance or creates one. It is also forgotten when its engine goes away,
// so it can never point into a dead scene.

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"

template <class T>
class GenericSingleton : public otlak::Behaviour {
 public:
  // The level's instance of T: the cached one, else the first on an active object (logging an
  // error when there are several), else a new one on a new object named after T. Never null.
  static T& Instance(otlak::Scene& scene);
  // Drops the cached instance if it belongs to this scene (engine teardown).
  static void forget(const otlak::Scene& scene);

 private:
  static inline otlak::Ref<T> instance;
  static inline const otlak::Scene* instanceScene = nullptr;
};

template <class T>
T& GenericSingleton<T>::Instance(otlak::Scene& scene) {
  if (instanceScene != &scene) {
    instance.reset();  // another engine's handle is never resolved
    instanceScene = &scene;
  }
  if (T* t = instance.get()) return *t;
  const otlak::TypeInfo* type = scene.engine().registry().find(typeid(T));
  const std::string name = type ? type->name : typeid(T).name();
  std::vector<T*> found = scene.template findObjectsOfType<T>();
  if (!found.empty()) {
    instance = otlak::Ref<T>(found.front());
    if (found.size() > 1)
      scene.engine().log().error("There is more than one " + name + " in the scene.");
  }
  if (!instance) {
    otlak::GameObject& obj = scene.createObject(name);
    instance = otlak::Ref<T>(&obj.template addComponent<T>());
  }
  return *instance.get();
}

template <class T>
void GenericSingleton<T>::forget(const otlak::Scene& scene) {
  if (instanceScene != &scene) return;
  instance.reset();
  instanceScene = nullptr;
}
