#include "game/data/data_manager.h"

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/data/pref_keys.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/records/records.h"

namespace {

std::string AccessToken() {
  return engine::Prefs::GetProtectedString(PrefKeys::AccessToken);
}

const std::string& GameSlug() {
  return OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug;
}

}  // namespace

void DataManager::OnCreate() {
  data = std::make_unique<GameData>();
}

void DataManager::OnActivate() {
  data = std::make_unique<GameData>();
  InvokeRepeating("LoadData", kLoadPeriod, kLoadPeriod, [this] { LoadData(); });
  InvokeRepeating("SaveData", kSavePeriod, kSavePeriod, [this] { SaveData(); });
}

void DataManager::OnDeactivate() {
  CancelInvoke("LoadData");
  CancelInvoke("SaveData");
}

void DataManager::MarkChanged() {
  isDirty = true;
  ++changeVersion_;
}

void DataManager::LoadData() {
  if (isDirty || isLoading) return;
  LoadData([] {});
}

void DataManager::LoadData(std::function<void()> action) {
  isLoading = true;
  engine::Ref<DataManager> self(this);
  OrvikSDK::ApiConnection::GetMe<UserResponse>(AccessToken(),
                                               [self, action = std::move(action)](UserResponse answer) {
                                                 DataManager* manager = self.Get();
                                                 if (manager == nullptr) return;
                                                 if (!answer.success) {
                                                   manager->isLoaded = false;
                                                   manager->isLoading = false;
                                                   return;
                                                 }
                                                 manager->ApplyLoaded(answer);
                                                 manager->isLoaded = true;
                                                 if (action) action();
                                                 manager->OnLoadedData.Invoke();
                                                 engine::log::Info("LoadDataOnline");
                                                 manager->isLoading = false;
                                               });
}

void DataManager::ApplyLoaded(const UserResponse& answer) {
  // A change made while this load was outstanding is newer than what the backend sent: keep it.
  if (isDirty) return;
  const Game* entry = nullptr;
  if (answer.user) {
    for (const Game& game : answer.user->games) {
      if (game.game_slug == GameSlug()) {
        entry = &game;
        break;
      }
    }
  }
  std::string error;
  std::optional<GameData> loaded;
  if (entry != nullptr) loaded = GameData::FromJson(entry->config, &error);
  if (entry == nullptr || !error.empty()) {
    if (!error.empty()) engine::log::Warning("The stored game data is unreadable: {}", error);
    data = std::make_unique<GameData>();
    engine::log::Info("SaveData");
    MarkChanged();
    return;
  }
  // A stored null is an empty store, and nothing to save.
  data = std::make_unique<GameData>(loaded ? std::move(*loaded) : GameData());
}

void DataManager::SaveData() {
  if (!isDirty) return;
  JoinGame join;
  join.coin = 0;
  join.config = data->ToJson();
  const std::uint64_t sentVersion = changeVersion_;
  ++savesSent_;
  engine::Ref<DataManager> self(this);
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      join, GameSlug(), AccessToken(), [self, sentVersion](Response<JoinGame> answer) {
        engine::log::Info("{}", answer.success ? "done" : "wrong");
        DataManager* manager = self.Get();
        if (manager == nullptr || !answer.success) return;
        if (manager->changeVersion_ == sentVersion) manager->isDirty = false;
      });
}
