// A component that writes each moment it receives into a shared journal, so tests can check the
// order in which the world calls them.
#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::test_support {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void OnCreate() override { Note("create"); }
  void OnActivate() override { Note("activate"); }
  void OnDeactivate() override { Note("deactivate"); }
  void OnFirstFrame() override { Note("first"); }
  void EveryPhysicsStep() override { Note("step"); }
  void EveryFrame() override { Note("frame"); }
  void AfterEveryFrame() override { Note("after"); }
  void OnContact(const Contact& c) override { Note("contact:" + c.other->Tag()); }
  void OnTriggerEnter(const Contact& c) override { Note("trigger:" + c.other->Tag()); }
  void OnAppPause(bool paused) override { Note(paused ? "pause" : "resume"); }
  void OnAppFocus(bool focused) override { Note(focused ? "focus" : "blur"); }
  void OnDestroy() override { Note("destroy"); }

  void Note(const std::string& what) { journal_.push_back(label_ + ":" + what); }

 private:
  Journal& journal_;
  std::string label_;
};

// Keeps only the entries that contain `fragment`.
inline Journal Only(const Journal& journal, const std::string& fragment) {
  Journal out;
  for (const auto& e : journal)
    if (e.find(fragment) != std::string::npos) out.push_back(e);
  return out;
}

}  // namespace engine::test_support
