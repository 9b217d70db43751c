// The store screen as the app builds it, in a world on a virtual clock: the SDK manager with its
// payment popups, the real menu and store scenes, and helpers to press, read and wait. With a
// backend the player is logged in and the game data loaded first; without one, requests go to a
// closed port and answer with transport failures.
#pragma once

#include <string>
#include <vector>

#include "app/scenes/register_scenes.h"
#include "app/scenes/start_scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/haptics.h"
#include "engine/input/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/store/skin_store_indicator.h"
#include "game/store/store_controller.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/popups/transaction_result_popup.h"

namespace store_test {

class RecordingHaptics final : public engine::HapticsService {
 public:
  RecordingHaptics() { engine::HapticsService::Use(this); }
  ~RecordingHaptics() override { engine::HapticsService::Use(nullptr); }
  void Play(engine::HapticFeedback kind) override { played.push_back(kind); }
  std::vector<engine::HapticFeedback> played;
};

inline engine::Button* ButtonNamed(engine::World& world, const char* name) {
  engine::SceneObject* object = world.Find(name);
  return object ? object->GetComponent<engine::Button>() : nullptr;
}

inline bool Press(engine::World& world, const char* name) {
  engine::Button* button = ButtonNamed(world, name);
  if (button == nullptr || !button->interactable) return false;
  button->Press();
  return true;
}

inline game::StoreController* Store(engine::World& world) {
  engine::SceneObject* object = world.Find("StoreController");
  return object ? object->GetComponent<game::StoreController>() : nullptr;
}

inline std::string MainButtonLabel(engine::World& world) {
  game::StoreController* store = Store(world);
  engine::Text* label = store ? store->ButtonSelector.Get() : nullptr;
  return label ? label->text : "<none>";
}

// The message of the newest transaction result popup ("" when none is up).
inline std::string ResultMessage(engine::World& world) {
  std::vector<OrvikSDK::TransactionResultPopup*> popups;
  world.FindAll(popups);
  if (popups.empty()) return "";
  engine::Text* text = popups.back()->MessageText.Get();
  return text ? text->text : "";
}

inline bool ErrorBlinkShown(engine::World& world) {
  engine::SceneObject* object = world.Find("CoinIndicatorError");
  auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
  return image && image->Enabled();
}

}  // namespace store_test
