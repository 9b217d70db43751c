// Keeps the game's server-side data (GameData) in step with the backend. The document lives in the
// `config` of the player's entry for this game: it is loaded at start-up and every 5 s of scaled
// time while nothing local waits to be saved, and sent back whole at most once a second after a
// change. Survives scene changes.
//
// A save that the backend does not acknowledge leaves the data dirty, so the same change is sent
// again every second (and background loads stay suspended) until the backend takes it: a change
// made while the backend is away is never replaced by the backend's older copy.
//
// The player's progress is never replaced by something the game did not read whole:
// - nothing is sent before the first load has answered (a document made before it knows nothing of
//   the backend's progress; GameDataManager merges changes made meanwhile into what arrives);
// - a stored document (or record in it) that cannot be read whole is kept on the backend as it is:
//   the session plays on what could be read, or on a fresh local record, and saves are withheld
//   (logged) until a load brings a readable document.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "game/common/singleton.h"
#include "game/data/game_data.h"

class DataManager : public Singleton<DataManager> {
 public:
  static constexpr double kLoadPeriod = 5.0;
  static constexpr double kSavePeriod = 1.0;

  std::unique_ptr<IData> data;
  bool isLoaded = false;   // the last load succeeded
  int playerId = 0;        // the backend's id of the player, from the last load (0: not known)
  bool isLoading = false;  // a profile request of a load is outstanding
  bool isDirty = false;    // the store holds changes the backend has not acknowledged
  engine::Event<> OnLoadedData;

  // Starts a background refresh when idle, then answers at once from the data held now.
  template <class T>
  std::optional<T> GetData(std::string_view Key) {
    LoadData();
    return data->GetData<T>(Key);
  }
  // As GetData, as a JSON tree (nothing when the key is absent; a stored null is a JSON null).
  std::optional<JsonValue> GetDataJson(std::string_view Key);
  template <class T>
  void SaveData(std::string_view Key, std::shared_ptr<T> Value) {
    data->UpdateData(Key, std::move(Value));
    MarkChanged();
  }
  // The periodic save: sends the whole document when something is dirty.
  void SaveData();
  // A background refresh; does nothing while something is dirty or a load is outstanding.
  void LoadData();
  // A load now, whatever the state; `action` runs after a successful load, before OnLoadedData.
  void LoadData(std::function<void()> action);
  void SetData(std::unique_ptr<IData> idata) { data = std::move(idata); }

  // Saves sent so far (answered or not). For tests and diagnostics.
  std::uint64_t SavesSent() const { return savesSent_; }

  // A load has succeeded at least once in this run.
  bool HasLoadedOnce() const { return loadedOnce_; }
  // The stored document cannot be read whole (`why` is logged): keep it on the backend untouched,
  // so no save is sent until a later load brings a readable one.
  void KeepStoredDocument(const std::string& why);
  bool IsStoredDocumentKept() const { return keepStored_; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void MarkChanged();
  void ApplyLoaded(const struct UserResponse& answer);

  std::uint64_t changeVersion_ = 0;  // bumped by every change
  std::uint64_t savesSent_ = 0;
  bool loadedOnce_ = false;
  bool keepStored_ = false;
  bool toldWithheld_ = false;  // the withheld save was logged once for this document
};
