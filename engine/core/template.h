// An object template: a recipe that builds a fresh object tree. World::Instantiate makes a copy
// named "<template name> (copy)": code that recognises copies looks for the " (".
#pragma once

#include <functional>
#include <string>

namespace engine {

class SceneObject;

class Template {
 public:
  using Builder = std::function<void(SceneObject& root)>;

  Template() = default;
  Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

  const std::string& Name() const { return name_; }
  bool IsSet() const { return static_cast<bool>(builder_); }
  // Adds the template's components and children to `root` (a fresh object named for the copy).
  void Build(SceneObject& root) const {
    if (builder_) builder_(root);
  }

  static constexpr const char* kCopySuffix = " (copy)";

 private:
  std::string name_;
  Builder builder_;
};

}  // namespace engine
