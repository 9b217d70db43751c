/*
 * Writes both balances into labels whenever Refresh runs, on the first frame or from either of two
 * events. Exp is read directly, while coins come through a callback.
 */
#include "game/shell/menu_balances.h"

#include <cstdio>

#include "game/data/data_manager.h"
#include "game/data/game_data_manager.h"
#include "sdk/manager/orvik_sdk_manager.h"

// The magnitude picks the unit and the signed value is printed: 9999 stays as it is, -12400 gives
// "-12.4K" and 1000000 gives "1.0M".
std::string MenuBalances::CompactText(std::int64_t value) {
  const std::int64_t magnitude = value < 0 ? -value : value;
  if (magnitude < 10000) return std::to_string(value);
  char buffer[32];
  const double shown = static_cast<double>(value);
  if (magnitude < 1000000) {
    std::snprintf(buffer, sizeof buffer, "%.1fK", shown / 1e3);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1fM", shown / 1e6);
  }
  return buffer;
}

void MenuBalances::OnActivate() {
  updateListener_ = OrvikSDK::OrvikSDKManager::Instance()->UpdateData.AddListener([this] { Refresh(); });
  // The record manager listens first, so this reads the freshly loaded record.
  GameDataManager::Instance();
  loadedListener_ = DataManager::Instance()->OnLoadedData.AddListener([this] { Refresh(); });
}

// The listeners capture a bare `this`, so they must go before the object does; a manager that no
// longer exists is passed over.
void MenuBalances::OnDeactivate() {
  if (OrvikSDK::OrvikSDKManager::HasInstance())
    OrvikSDK::OrvikSDKManager::Instance()->UpdateData.RemoveListener(updateListener_);
  if (DataManager::HasInstance()) DataManager::Instance()->OnLoadedData.RemoveListener(loadedListener_);
}

void MenuBalances::Refresh() {
  if (auto* label = expText.Get()) label->text = CompactText(GameDataManager::Instance()->GetEXP());
  // The coin answer may come after this screen has gone, so the callback holds a handle and checks
  // it.
  engine::Ref<MenuBalances> self(this);
  GameDataManager::Instance()->GetCoin([self](std::int32_t coins) {
    MenuBalances* balances = self.Get();
    if (balances == nullptr) return;
    if (auto* label = balances->coinText.Get()) label->text = CompactText(coins);
  });
}
