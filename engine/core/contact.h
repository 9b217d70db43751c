// What a contact or trigger entry tells a component: the other object, valid during the call.
#pragma once

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class Component;

struct Contact {
  SceneObject* other = nullptr;        // the other object (use other->Tag() for its tag)
  Component* otherCollider = nullptr;  // the collider on the other object that touched
  Component* ownCollider = nullptr;    // this object's collider that touched
  Vec2 point{};                        // a world point of the contact (trigger entries: other's position)
  Vec2 normal{};                       // from this object towards the other
};

}  // namespace engine
