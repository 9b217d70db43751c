#include "app/scenes/settings_switch.h"

#include <memory>

#include "app/scenes/ui_kit.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/content/art/settings_art_keys.h"
#include "game/data/pref_keys.h"
#include "game/shell/music_play_interface.h"
#include "game/shell/sound_playing_interface.h"

namespace app {

namespace art = game::art::keys;

UISwitch& MakeSettingsSwitch(engine::SceneObject& parent, const SwitchLook& look, engine::Vec2 position) {
  const bool captioned = !look.caption.empty();
  const float width = captioned ? 380.0f : 180.0f;
  engine::SceneObject& row = ui::MakeElement(parent, look.name + "Row", position, {width, 56}).Object();
  ui::MakeIcon(row, "Icon", look.icon, {-width / 2 + 26, 0}, {44, 44});
  engine::Text* caption = nullptr;
  if (captioned)
    caption = &ui::MakeLabel(row, "Caption", look.caption, {-20, 0}, {200, 44}, ui::kCaptionSize,
                             ui::PanelStyle::Dark, engine::TextAnchor::MiddleLeft);

  // The switch: a groove that takes the click, and the knob sliding on it.
  engine::SceneObject& track = ui::MakeElement(row, look.name, {width / 2 - 52, 0}, {100, 48}).Object();
  auto& groove = track.AddComponent<engine::Image>();
  groove.sprite = std::string(art::kSwitchTrack);
  auto& knob = ui::MakeElement(track, "Pin", {0, 0}, {44, 44}).Object().AddComponent<engine::Image>();
  knob.sprite = std::string(art::kSwitchKnob);
  knob.raycastTarget = false;
  auto& toggle = track.AddComponent<UISwitch>();
  toggle.value = std::string(look.key);
  toggle.onPause = look.onPause;
  toggle.pin = knob;
  if (caption) toggle.text = *caption;
  // Fast enough to read as a slide; a fresh switch's 5 units per second would take 9 s.
  toggle.speed = 320;
  if (!look.onPause) {
    auto& animation = track.AddComponent<SwitchPinAnimation>();
    animation.target = knob;
    toggle.pinAnimation = animation;
  }
  auto& button = track.AddComponent<engine::Button>();
  button.targetGraphic = &groove;
  engine::Ref<UISwitch> ref(toggle);
  button.onClick.AddListener([ref] {
    if (UISwitch* target = ref.Get()) target->ChangeState();
  });
  // The music follows its switch at once; the effects read their flag at every play.
  const bool music = look.key == PrefKeys::Music;
  engine::Ref<MusicPlayInterface> front(row.AddComponent<MusicPlayInterface>());
  auto loaded = std::make_shared<bool>(false);
  toggle.valueChanged.AddListener([front, music, loaded] {
    if (music) {
      if (MusicPlayInterface* target = front.Get()) target->UpdateState();
    }
    // A click is heard for every change but the first, which only loads the stored state.
    if (*loaded)
      if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundSwitch();
    *loaded = true;
  });
  return toggle;
}

void AddAudioSwitchRow(engine::SceneObject& parent, engine::Vec2 position, bool onPause) {
  MakeSettingsSwitch(parent, {"SwitchMusic", "", "icon_music", PrefKeys::Music, onPause},
                     {position.x - 100, position.y});
  MakeSettingsSwitch(parent, {"SwitchSound", "", "icon_sound", PrefKeys::Sound, onPause},
                     {position.x + 100, position.y});
}

}  // namespace app
