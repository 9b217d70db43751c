#include "game/store/store_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/store/allert_message_controller.h"
#include "game/store/skin_holder.h"
#include "game/store/skin_store_indicator.h"

namespace game {

void StoreController::OnFirstFrame() {
  canvasAllert = Object().GetComponent<AllertMessageController>();
  if (skinHolder == nullptr) skinHolder = SkinHolder::Instance;
  if (skinHolder == nullptr) {
    engine::log::Warning("store: no skin catalogue; the store stays empty");
    return;
  }
  // States are loaded before the cards are made, because each card copies its skin and the
  // selection below tests isAvailable.
  skinHolder->LoadStates();
  CreateIndicators();
  GetCurrentIndicator();
}

int StoreController::PickedIndex() const {
  const int count = skinHolder ? static_cast<int>(skinHolder->skins.size()) : 0;
  const int stored = engine::Prefs::GetInt(PrefKeys::StoreSkinPicked,
                                           PrefDefaults::StoreSkinPicked(static_cast<std::size_t>(count)));
  // A stored pick can lie beyond the skins loaded so far: 7 with 5 skins gives 2.
  return WrapSkinId(stored, count);
}

void StoreController::CreateIndicators() {
  std::vector<Skin>& skins = skinHolder->GetSkins();
  indicators.clear();
  engine::SceneObject* parent = canvas.Get();
  if (parent == nullptr) parent = &Object();
  const int count = static_cast<int>(skins.size());
  const int current = WrapSkinId(GameDataManager::Instance()->GetCurrentSkinID(), count);
  SkinStoreIndicator* currentCard = nullptr;
  for (const Skin& skin : skins) {
    engine::SceneObject& copy = GetWorld().Instantiate(skinIndicator, &parent->transform);
    copy.transform.SetLocalScale({1, 1, 1});
    auto* card = copy.GetComponent<SkinStoreIndicator>();
    if (card == nullptr) {
      engine::log::Error("store: the card template has no SkinStoreIndicator");
      return;
    }
    card->LoadSkin(skin);
    if (skin.IsBackendSkin()) card->ScaleImage();
    indicators.push_back(card);
    if (skin.id == current) {
      currentCard = card;
      card->Select();
    }
  }
  if (currentCard == nullptr && !indicators.empty()) currentCard = indicators.front();
  if (currentCard) currentCard->Select();
}

void StoreController::RefreshIndicators() {
  for (SkinStoreIndicator* card : indicators)
    card->RefreshState();
  GetCurrentIndicator();
}

void StoreController::GetCurrentIndicator() {
  if (indicators.empty()) return;
  // The catalogue can grow after the cards were made, so the index is capped: with 5 cards and 7
  // skins, a pick of 6 uses card 4.
  const int i = std::min(PickedIndex(), static_cast<int>(indicators.size()) - 1);
  currentIndicator = indicators[static_cast<std::size_t>(i)];
  GameDataManager& data = *GameDataManager::Instance();
  const std::vector<std::int32_t>& owned = data.GetSkins();
  const bool owns = i >= kFirstBackendSkinId || std::find(owned.begin(), owned.end(), i) != owned.end();
  std::string label = owns ? "Select" : "Purchase";
  // Tested last so that it replaces the ownership label.
  if (i == data.GetCurrentSkinID()) label = "Current";
  if (engine::Text* text = ButtonSelector.Get()) text->text = label;
}

void StoreController::Browse(int step) {
  const int count = skinHolder ? static_cast<int>(skinHolder->skins.size()) : 0;
  if (count == 0) return;
  int i = PickedIndex() + step;
  // Browsing wraps at both ends: with 5 skins, one step back from 0 gives -1 and becomes 4, and
  // one step on from 4 gives 5 and becomes 0.
  if (i < 0) i = count - 1;
  if (i >= count) i = 0;
  // Stored first, because GetCurrentIndicator and the gliding cards read the position back through
  // PickedIndex.
  engine::Prefs::SetInt(PrefKeys::StoreSkinPicked, i);
  GetCurrentIndicator();
}

void StoreController::SkinNext() {
  Browse(+1);
}

void StoreController::SkinPrevious() {
  Browse(-1);
}

void StoreController::SkinSelect() {
  if (currentIndicator == nullptr) return;
  currentIndicator->Select();
  currentIndicator->ChangeSceneA();
}

void StoreController::AllertShow(Allert allert) {
  if (canvasAllert == nullptr) return;
  if (allert == Allert::PurchaseSuccess)
    canvasAllert->ShowWithTitle("Done", "You have a new skin");
  else
    canvasAllert->ShowWithTitle("Failed", "Not enough coins");
}

void StoreController::AllertHide() {
  if (canvasAllert) canvasAllert->Hide();
}

}  // namespace game
