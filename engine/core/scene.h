// Scenes: a named, numbered set of root objects built in code by one builder function, and the
// registry the world loads them from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class World;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  size_t RootCount() const { return roots_.size(); }
  SceneObject& Root(size_t index) const { return *roots_[index]; }

 private:
  friend class World;
  friend class Transform;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Fills the freshly activated scene with its objects (through World::CreateObject / Instantiate).
using SceneBuilder = std::function<void(World&)>;

class SceneRegistry {
 public:
  struct Entry {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
  };
  // A build index of -1 gives the scene the next free index.
  void Register(std::string name, SceneBuilder builder, int buildIndex = -1);
  const Entry* Find(std::string_view name) const;
  const Entry* Find(int buildIndex) const;
  size_t Count() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

// The progress of an asynchronous scene load: done at the end of the frame after the request.
struct AsyncSceneLoad {
  bool isDone = false;
  float progress = 0;
};

}  // namespace engine
