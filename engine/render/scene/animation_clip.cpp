/*
 * Turns key frames into the value at a given time: colours and vectors blend between the two keys
 * around it, while strings hold the last key reached.
 */
#include "engine/render/scene/animation_clip.h"

namespace engine {
namespace {

// Needs at least one key, in ascending time order; times outside the keys clamp to the first or
// last value. Keys at 1 and 3 sampled at 1.5 mix with k = 0.25.
template <class T, class Mix>
T SampleKeys(const std::vector<Key<T>>& keys, float t, Mix mix) {
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const Key<T>& a = keys[i - 1];
      const Key<T>& b = keys[i];
      float span = b.time - a.time;
      return mix(a.value, b.value, span > 0 ? (t - a.time) / span : 1.0f);
    }
  }
  return keys.back().value;
}

}  // namespace

Color AnimationClip::Sample(const std::vector<Key<Color>>& keys, float t) {
  return SampleKeys(keys, t, [](Color a, Color b, float k) {
    return Color{Lerp(a.r, b.r, k), Lerp(a.g, b.g, k), Lerp(a.b, b.b, k), Lerp(a.a, b.a, k)};
  });
}

Vec3 AnimationClip::Sample(const std::vector<Key<Vec3>>& keys, float t) {
  return SampleKeys(keys, t, [](Vec3 a, Vec3 b, float k) { return a + (b - a) * k; });
}

// Before the first key this still gives the first value. The pointer refers into `keys`.
const std::string* AnimationClip::Sample(const std::vector<Key<std::string>>& keys, float t) {
  const std::string* current = &keys.front().value;
  for (const auto& key : keys) {
    if (key.time <= t) current = &key.value;
  }
  return current;
}

}  // namespace engine
