// The music and sound switches as the settings and pause screens show them: an icon, a caption
// and an on/off switch wired to the music and sound front ends, so a change is heard at once.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/settings/ui_switch.h"

namespace app {

struct SwitchLook {
  std::string name;     // the switch's object (the click target of input scripts)
  std::string caption;  // "" for none
  std::string icon;
  std::string_view key;  // the preferences key, "music" or "sound"
  bool onPause = false;  // the pause screen's variant (the knob shows the state by colour)
};

// A 200 x 56 row centred at `position`: icon left, caption, then the switch.
UISwitch& MakeSettingsSwitch(engine::SceneObject& parent, const SwitchLook& look, engine::Vec2 position);

// The music and sound switches side by side, centred at `position` (the pause screen's row).
void AddAudioSwitchRow(engine::SceneObject& parent, engine::Vec2 position, bool onPause);

}  // namespace app
