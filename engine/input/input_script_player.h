// Plays an input script against a world: at the start of each frame every action whose time has
// come is turned into injected input. Taps and clicks go through Input like a person's presses
// (they are seen from the next input frame on, Began then Ended); keys go down and up.
// A click needs to know where a named control is: the UI layer supplies that as a locator
// (see engine/ui/script_targets.h), so this layer stays free of UI types.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/world.h"
#include "engine/input/input_script.h"

namespace engine {

struct ClickTarget {
  enum class Status { Ready, Absent, NotClickable, NotInteractable };
  Status status = Status::Absent;
  Vec2 point;  // screen pixels, when Ready
};

using ClickLocator = std::function<ClickTarget(std::string_view name)>;

class InputScriptPlayer {
 public:
  InputScriptPlayer(World& world, InputScript script, ClickLocator locator);
  ~InputScriptPlayer();
  InputScriptPlayer(const InputScriptPlayer&) = delete;
  InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

  bool Finished() const { return next_ >= script_.actions.size(); }
  size_t PlayedCount() const { return next_; }
  size_t SkippedCount() const { return skipped_; }

  // Plays what is due now (the frame-start hook calls this).
  void PlayDue();

 private:
  void Play(const ScriptAction& action);

  World& world_;
  InputScript script_;
  ClickLocator locator_;
  World::HookId hook_ = 0;
  size_t next_ = 0;
  size_t skipped_ = 0;
};

}  // namespace engine
