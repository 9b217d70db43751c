// The launcher login. The game is opened from the launcher with a deep link that carries the
// player's access token; this component reads it (from the launch link, a link handed over while
// the game runs, or again after every pause and resume), asks the backend for the profile, joins
// the player to this game with a zero-coin transaction, keeps the two tokens in the protected
// store, checks maintenance and the expected version, and then opens the main scene. Until then
// the first scene shows one of three panels (initialising, install the launcher, open the game
// from the launcher).
//
// One instance: the first one made wins, a later copy removes its own object. It survives scene
// changes. It also installs the API client's network check.
#pragma once

#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "sdk/records/user_response.h"

namespace OrvikSDK {

class ProcessDeepLinkMngr : public engine::Component {
 public:
  enum class Status { None = 0, NoApp = 1, NotLoggedInWithLauncher = 2 };

  // The scheme of this game's own deep links ("switchback://mylink?access_token=...").
  static constexpr const char* kDeepLinkScheme = "switchback";

  static ProcessDeepLinkMngr* Instance() { return instance_.Get(); }

  engine::Ref<engine::SceneObject> DownloadPanel;
  engine::Ref<engine::SceneObject> ConnectWithOrvikPanel;
  engine::Ref<engine::SceneObject> InitPanel;
  Status status = Status::None;
  std::string _accessToken;  // a fixed token for onLogin; empty unless configured

  // How the wait for this game's expected version ends when the profile that started the login
  // does not show it yet (a first join in flight, or a version the backend does not expect): the
  // profile is read again every `VersionRecheckSeconds`, and after `VersionWaitSeconds` (both real
  // time) the status check takes over and reports what it finds.
  double VersionRecheckSeconds = 2;
  double VersionWaitSeconds = 10;

  void onDeepLinkActivated(const std::string& url);
  void onLogin();
  bool IsAppInstalled(const std::string& bundleID);
  void UpdateStatus(Status _status);
  void DownloadButton();
  void ConnectWithOrvikButton();
  bool CheckInternetConnection();
  bool CheckStatus(const UserResponse& userResponse);

  void OnCreate() override;
  void OnAppPause(bool paused) override;
  void OnDestroy() override;

 private:
  struct LoginState;

  void ShowNoTokenStatus();
  void ReportProfileFailure(const UserResponse& answer);
  void StoreTokens(const UserResponse& answer);
  void LoadMainSceneSoon();
  void JoinThisGame(const std::string& token);
  engine::Routine LoginRoutine(UserResponse answer);
  void OpenSettingsAndRecheck();
  bool IsThisGameCurrent(const UserResponse& answer) const;

  static inline engine::Ref<ProcessDeepLinkMngr> instance_;
  bool isDuplicate_ = false;
};

}  // namespace OrvikSDK
