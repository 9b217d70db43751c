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
  // ServiceUnreachable: the player holds a token but the backend does not answer; the login tries
  // again every `ServiceRetrySeconds` until it does.
  enum class Status { None = 0, NoApp = 1, NotLoggedInWithLauncher = 2, ServiceUnreachable = 3 };

  // The scheme of this game's own deep links ("switchback://mylink?access_token=...").
  static constexpr const char* kDeepLinkScheme = "switchback";

  static ProcessDeepLinkMngr* Instance() { return instance_.Get(); }

  engine::Ref<engine::SceneObject> DownloadPanel;
  engine::Ref<engine::SceneObject> ConnectWithOrvikPanel;
  engine::Ref<engine::SceneObject> InitPanel;
  engine::Ref<engine::SceneObject> ServiceDownPanel;  // shown while the backend cannot be reached
  Status status = Status::None;
  std::string _accessToken;  // a fixed token for onLogin; empty unless configured

  // How the wait for this game's expected version ends when the profile that started the login
  // does not show it yet (a first join in flight, or a version the backend does not expect): the
  // profile is read again every `VersionRecheckSeconds`, and after `VersionWaitSeconds` (both real
  // time) the status check takes over and reports what it finds.
  double VersionRecheckSeconds = 2;
  double VersionWaitSeconds = 10;
  // Real seconds between two attempts while the backend cannot be reached.
  double ServiceRetrySeconds = 3;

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
  // True (and a retry is scheduled) when `answer` is a transport failure: nothing answered.
  bool RetryWhenUnreachable(const UserResponse& answer);
  engine::Routine RetryLater();
  void StoreTokens(const UserResponse& answer);
  void LoadMainSceneSoon();
  void JoinThisGame(const std::string& token);
  engine::Routine LoginRoutine(UserResponse answer);
  void OpenSettingsAndRecheck();
  bool IsThisGameCurrent(const UserResponse& answer) const;

  static inline engine::Ref<ProcessDeepLinkMngr> instance_;
  bool isDuplicate_ = false;
  std::string lastLink_;  // the last link with a token, tried again while the backend is away
  bool retryPending_ = false;
};

}  // namespace OrvikSDK
