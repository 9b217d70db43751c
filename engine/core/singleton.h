// The single-instance base. Instance(): the stored instance if it is still alive; otherwise the
// first active component of type T in the loaded scenes; otherwise a new scene object named after
// T (e.g. "MusicController") with a T added, kept across scene changes. Creating a second T in a
// scene does nothing special: it is not removed, and Instance keeps returning the stored one.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/type_name.h"
#include "engine/core/world.h"

namespace engine {

template <class T>
class Singleton : public Component {
 public:
  static T* Instance() {
    if (T* stored = instance.Get()) return stored;
    World& world = World::Current();
    T* found = world.template FindFirst<T>();
    if (!found) {
      SceneObject& object = world.CreateObject(std::string(TypeName<T>()));
      found = &object.AddComponent<T>();
      world.KeepAcrossScenes(object);
    }
    instance = found;
    return found;
  }
  // True when an instance is stored and alive (never creates one).
  static bool HasInstance() { return static_cast<bool>(instance); }

 protected:
  static inline Ref<T> instance;
};

}  // namespace engine
