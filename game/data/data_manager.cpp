/*
 * Moves one document between memory and the backend on two repeating ticks. A load fetches the
 * player's profile, and ApplyLoaded picks this game's entry out of it and swaps the store held in
 * data; SaveData sends that store back whole. Shared state keeps the two apart: isDirty holds back
 * refreshes, loadedOnce_ and keepStored_ hold back saves, and changeVersion_ tells whether an
 * acknowledged save is still current.
 */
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

// GetData uses the store without a null check, so one must exist from creation on.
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
  // Unsaved changes suspend refreshes, except before the first load: those changes wait for it.
  if ((isDirty && loadedOnce_) || isLoading) return;
  LoadData([] {});
}

void DataManager::LoadData(std::function<void()> action) {
  isLoading = true;
  // The answer may come after the manager is gone; the handle then gives null and the answer is
  // dropped.
  engine::Ref<DataManager> self(this);
  OrvikSDK::ApiConnection::GetMe<UserResponse>(AccessToken(),
                                               [self, action = std::move(action)](UserResponse answer) {
                                                 DataManager* manager = self.Get();
                                                 if (manager == nullptr) return;
                                                 if (!answer.success) {
                                                   // The held data stays as it was, and neither action
                                                   // nor OnLoadedData runs.
                                                   manager->isLoaded = false;
                                                   manager->isLoading = false;
                                                   return;
                                                 }
                                                 if (answer.user) manager->playerId = answer.user->id;
                                                 manager->ApplyLoaded(answer);
                                                 manager->isLoaded = true;
                                                 // Set only after ApplyLoaded, which needs the old
                                                 // value to recognise the first load; set earlier,
                                                 // pending changes would make it discard the arriving
                                                 // record.
                                                 manager->loadedOnce_ = true;
                                                 if (action) action();
                                                 manager->OnLoadedData.Invoke();
                                                 engine::log::Info("LoadDataOnline");
                                                 // Cleared last: a GetData call made by action or a
                                                 // listener could otherwise start another request
                                                 // from within this answer.
                                                 manager->isLoading = false;
                                               });
}

std::optional<JsonValue> DataManager::GetDataJson(std::string_view Key) {
  LoadData();
  const std::optional<std::string> text = data->GetDataText(Key);
  if (!text) return std::nullopt;
  JsonValue json;
  std::string error;
  if (!records::ParseJsonText(*text, json, error, records::DeepValues::Cut)) return std::nullopt;
  return json;
}

void DataManager::KeepStoredDocument(const std::string& why) {
  // Several unreadable records in one load give one warning; ApplyLoaded lowers the flag for the
  // next document.
  if (!keepStored_)
    engine::log::Warning(
        "The stored game data is kept on the backend untouched ({}); this session plays on a "
        "local copy that is not saved over it",
        why);
  keepStored_ = true;
}

void DataManager::ApplyLoaded(const UserResponse& answer) {
  // A change made since the last load is newer than what the backend sent: keep it. Before the
  // first load there is nothing to keep: what is held was made without the backend's progress,
  // and GameDataManager merges the changes made meanwhile into the record that arrives.
  if (isDirty && loadedOnce_) return;
  isDirty = false;
  keepStored_ = false;
  toldWithheld_ = false;
  const Game* entry = nullptr;
  if (answer.user) {
    for (const Game& game : answer.user->games) {
      if (game.game_slug == GameSlug()) {
        entry = &game;
        break;
      }
    }
  }
  if (entry == nullptr) {
    // Really no record: this game's entry is made by the next save tick.
    data = std::make_unique<GameData>();
    engine::log::Info("SaveData");
    MarkChanged();
    return;
  }
  std::string error;
  std::optional<GameData> loaded = GameData::FromJson(entry->config, &error);
  // Only the error text tells damage from absence: a stored null gives no value and no error, and
  // must pass on to the empty store below.
  if (!error.empty()) {
    data = std::make_unique<GameData>();
    KeepStoredDocument("the document is unreadable: " + error);
    return;
  }
  // A stored null is an empty store, and nothing to save.
  data = std::make_unique<GameData>(loaded ? std::move(*loaded) : GameData());
}

void DataManager::SaveData() {
  if (!isDirty) return;
  if (!loadedOnce_) return;  // held until the first load has answered
  if (keepStored_) {
    if (!toldWithheld_) engine::log::Info("SaveData withheld: the stored game data is kept as it is");
    // Without this the line would be logged again on each tick, as isDirty stays set.
    toldWithheld_ = true;
    return;
  }
  JoinGame join;
  join.coin = 0;
  join.config = data->ToJson();
  // Remembers which state was sent. If version 4 goes out and a change makes it 5 before the
  // answer, 4 no longer matches, isDirty stays set and the next tick sends the newer document.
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
