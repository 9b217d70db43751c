/*
 * Runs a two-step how-to overlay until the player has finished it once. OnActivate checks the
 * stored entry and schedules FirstEntryFunc, which creates the copies and wires the arrows.
 * ArrowFirst reveals the front layer, and LastArrow stores the entry and schedules the overlay and
 * this object for destruction. The copy pointers are null while no overlay is up, and both arrow
 * handlers depend on that.
 */
#include "game/settings/how_to_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"

namespace {

// The object of that name in `root`'s tree, active or not.
engine::SceneObject* FindIn(engine::SceneObject* root, std::string_view name) {
  // Searches depth first, testing an object before its children, so the first match in child order
  // wins when a name occurs twice.
  if (!root) return nullptr;
  if (root->Name() == name) return root;
  for (std::size_t i = 0; i < root->ChildCount(); ++i)
    if (engine::SceneObject* found = FindIn(&root->Child(i), name)) return found;
  return nullptr;
}

bool FirstEntryDone() {
  const auto entry = GameDataManager::Instance()->GetGameConfig<bool>(GameConfigKeys::FirstEntry, false);
  // A result without a value counts as not done, so in doubt the overlay is shown.
  return entry && entry->ToBool();
}

}  // namespace

void HowToController::OnActivate() {
  if (!FirstEntryDone()) Invoke("FirstEntryFunc", kShowDelay, [this] { FirstEntryFunc(); });
}

void HowToController::FirstEntryFunc() {
  engine::World& world = GetWorld();
  howToCanvasCopy = &world.Instantiate(howToCanvas);
  // Parenting both layers to the canvas copy also lets findArrow reach their buttons from that
  // single root.
  backgroundCopy = &world.Instantiate(backgroundSprite, &howToCanvasCopy->transform);
  frontCopy = &world.Instantiate(frontSprite, &howToCanvasCopy->transform);
  // Looks in the new copy first, so its own arrow wins over one of the same name elsewhere in the
  // world. If the object or its button is missing the result is null and no listener is added.
  const auto findArrow = [&](std::string_view name) {
    engine::SceneObject* found = FindIn(howToCanvasCopy, name);
    if (!found) found = world.Find(name);
    return found ? found->GetComponent<engine::Button>() : nullptr;
  };
  if (engine::Button* last = findArrow("ArrowLast")) last->onClick.AddListener([this] { LastArrow(); });
  if (engine::SceneObject* home = world.Find("HomePanel4")) home->SetActive(false);
  if (engine::Button* first = findArrow("ArrowFirst")) first->onClick.AddListener([this] { ArrowFirst(); });
  // The second hint waits for the first arrow.
  frontCopy->SetActive(false);
}

void HowToController::LastArrow() {
  if (!howToCanvasCopy) return;  // already closing
  GameDataManager* data = GameDataManager::Instance();
  data->UpdateGameConfig(GameConfigKeys::FirstEntry, ConfigValue(true));
  const auto stored = data->GetGameConfig<bool>(GameConfigKeys::FirstEntry);
  engine::log::Info("FirstEntry: {}", stored && stored->ToBool() ? "true" : "false");
  engine::World& world = GetWorld();
  // The two layers are children of the canvas copy and go with it.
  world.Destroy(howToCanvasCopy, kCloseDelay);
  world.Destroy(&Object(), kCloseDelay);
  // The objects stay for another half second, so their buttons may still be pressed. Clearing the
  // pointers now makes a second LastArrow return at once and ArrowFirst do nothing.
  frontCopy = backgroundCopy = howToCanvasCopy = nullptr;
}

void HowToController::ArrowFirst() {
  if (frontCopy) frontCopy->SetActive(true);
}
