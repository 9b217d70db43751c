/*
 * Answers ownership and selection for one skin from the shared player data; isAvailable is a
 * cached copy, so LoadState must run again after the owned list changes.
 */
#include "game/store/skin.h"

#include <algorithm>

#include "game/data/game_data_manager.h"
#include "game/store/skin_holder.h"

namespace game {

void Skin::LoadState() {
  const std::vector<std::int32_t>& owned = GameDataManager::Instance()->GetSkins();
  isAvailable = IsBackendSkin() || std::find(owned.begin(), owned.end(), id) != owned.end();
}

void Skin::SelectThis() const {
  GameDataManager::Instance()->UpdateSkin(id);
}

bool Skin::IsSelected() const {
  const int count = SkinHolder::Instance ? static_cast<int>(SkinHolder::Instance->skins.size()) : 0;
  // Without this return, WrapSkinId's answer of 0 for an empty catalogue would make skin 0 look
  // selected.
  if (count == 0) return false;
  return id == WrapSkinId(GameDataManager::Instance()->GetCurrentSkinID(), count);
}

bool Skin::TryToBuy() {
  GameDataManager& data = *GameDataManager::Instance();
  if (data.GetEXP() < price) return false;
  data.UpdateEXP(-price);
  LoadState();
  return true;
}

}  // namespace game
