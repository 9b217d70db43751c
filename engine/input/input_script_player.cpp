/*
 * Feeds a parsed script into Input as world time reaches each action. The frame-start hook calls
 * PlayDue, which hands due actions in script order to Play; Play injects taps and keys directly
 * and first asks the locator for the position of a click.
 */
#include "engine/input/input_script_player.h"

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {

InputScriptPlayer::InputScriptPlayer(World& world, InputScript script, ClickLocator locator)
    : world_(world), script_(std::move(script)), locator_(std::move(locator)) {
  // The hook keeps a pointer to this object, so the destructor has to remove it, and the world
  // must outlive the player.
  hook_ = world_.AddFrameStartHook([this] { PlayDue(); });
}

InputScriptPlayer::~InputScriptPlayer() {
  world_.RemoveFrameStartHook(hook_);
}

void InputScriptPlayer::PlayDue() {
  // The slack lets an action at 1.0 play when summed frame times come to 0.9999999999.
  const double now = world_.Time().unscaledTime + 1e-9;
  while (next_ < script_.actions.size() && script_.actions[next_].time <= now)
    Play(script_.actions[next_++]);
}

void InputScriptPlayer::Play(const ScriptAction& action) {
  switch (action.kind) {
    case ScriptAction::Kind::Tap:
      Input::InjectTap(action.point.x, action.point.y);
      return;
    case ScriptAction::Kind::Key:
      Input::InjectKey(action.argument);
      return;
    case ScriptAction::Kind::Click: {
      // Without a locator the default target is Absent, so the click is logged and skipped.
      ClickTarget target = locator_ ? locator_(action.argument) : ClickTarget{};
      switch (target.status) {
        case ClickTarget::Status::Ready:
          Input::InjectTap(target.point.x, target.point.y);
          return;
        case ClickTarget::Status::Absent:
          log::Warning("input script line {}: no active object named \"{}\"; click skipped", action.line,
                       action.argument);
          break;
        case ClickTarget::Status::NotClickable:
          log::Warning("input script line {}: \"{}\" has no button; click skipped", action.line,
                       action.argument);
          break;
        case ClickTarget::Status::NotInteractable:
          log::Warning("input script line {}: \"{}\" is not interactable; click skipped", action.line,
                       action.argument);
          break;
      }
      ++skipped_;
      return;
    }
  }
}

}  // namespace engine
