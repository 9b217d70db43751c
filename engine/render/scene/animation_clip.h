// A small animation clip: key frames for colour, scale, position offset and sprite, plus named
// events at given times. Values between keys are interpolated linearly; sprites step.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

template <class T>
struct Key {
  float time;
  T value;
};

struct ClipEvent {
  float time;
  std::string name;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<Key<Color>> color;         // applied to the object's Tintable components
  std::vector<Key<Vec3>> scale;          // the object's local scale
  std::vector<Key<Vec3>> position;       // offset from the object's local position when the state began
  std::vector<Key<std::string>> sprite;  // the object's sprite renderer
  std::vector<ClipEvent> events;

  static Color Sample(const std::vector<Key<Color>>& keys, float t);
  static Vec3 Sample(const std::vector<Key<Vec3>>& keys, float t);
  static const std::string* Sample(const std::vector<Key<std::string>>& keys, float t);
};

}  // namespace engine
