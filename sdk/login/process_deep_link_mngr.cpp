/*
 * Takes an access token from a deep link, reads the player's profile with it and carries the login
 * on to the main scene, a panel or a popup. Links enter through onDeepLinkActivated, which starts
 * LoginRoutine once a profile arrives; the routine joins the game, waits for the profile to show
 * this version, stores the tokens and lets CheckStatus decide. `status` selects the visible panel,
 * while lastLink_ and retryPending_ drive new attempts when the backend is away. API callbacks
 * that use the component reach it through a Ref and check it first, since it may be gone by then.
 */
#include "sdk/login/process_deep_link_mngr.h"

#include <optional>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device_services.h"
#include "engine/prefs/prefs.h"
#include "sdk/api/api_connection.h"
#include "sdk/login/deep_link_query.h"
#include "sdk/login/login_pref_keys.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/records/envelopes.h"
#include "sdk/records/join_game.h"

namespace OrvikSDK {
namespace {

const OrvikSDKSettings& Settings() {
  return OrvikSDKManager::orvikSDKSettings();
}

// The result points into user.games, so use it only while that User is alive and unchanged. Null
// means no entry has this game's slug.
const Game* FindThisGame(const User& user) {
  for (const Game& game : user.games) {
    if (game.game_slug == Settings().GameSlug) return &game;
  }
  return nullptr;
}

// Must hold before LoginRoutine starts, which dereferences the tokens without checking.
bool HasUserAndTokens(const UserResponse& answer) {
  return answer.user && answer.tokens && !answer.tokens->access_token.empty();
}

void SetPanel(const engine::Ref<engine::SceneObject>& panel, bool on) {
  if (engine::SceneObject* object = panel.Get()) object->SetActive(on);
}

}  // namespace

void ProcessDeepLinkMngr::OnCreate() {
  UpdateStatus(Status::None);
  // A second copy destroys its own object and returns before registering anything, so the first
  // one's handlers stay in place.
  if (ProcessDeepLinkMngr* existing = instance_.Get(); existing && existing != this) {
    isDuplicate_ = true;
    GetWorld().Destroy(&Object());
    return;
  }
  instance_ = this;
  engine::DeviceServices& device = engine::DeviceServices::Current();
  device.SetDeepLinkHandler([self = engine::Ref<ProcessDeepLinkMngr>(this)](const std::string& url) {
    if (ProcessDeepLinkMngr* login = self.Get()) login->onDeepLinkActivated(url);
  });
  // Every API answer first checks the network, so a lost connection shows its popup at once.
  ApiConnection::SetNetworkCheck([] {
    if (ProcessDeepLinkMngr* login = Instance()) login->CheckInternetConnection();
  });

  // Comes after the network check is installed, because handling the launch link may send a
  // request whose completion runs that check.
  const std::string launchUrl = device.LaunchUrl();
  if (launchUrl.empty())
    ShowNoTokenStatus();
  else
    onDeepLinkActivated(launchUrl);
  GetWorld().KeepAcrossScenes(Object());
}

void ProcessDeepLinkMngr::OnDestroy() {
  // Only the registered instance clears the handlers; a departing duplicate would otherwise cut
  // the surviving one off from links.
  if (isDuplicate_ || instance_.Get() != this) return;
  instance_ = nullptr;
  engine::DeviceServices::Current().SetDeepLinkHandler({});
  ApiConnection::SetNetworkCheck({});
}

// Runs the same for either value of the flag: the current launch link goes through the login
// again, and an empty one ends in ShowNoTokenStatus.
void ProcessDeepLinkMngr::OnAppPause(bool /*paused*/) {
  onDeepLinkActivated(engine::DeviceServices::Current().LaunchUrl());
  CheckInternetConnection();
}

// Wraps the token in a link so that it takes the same path, checks and retries as one arriving
// from outside.
void ProcessDeepLinkMngr::onLogin() {
  onDeepLinkActivated(std::string(kDeepLinkScheme) + "://mylink?access_token=" + _accessToken);
}

void ProcessDeepLinkMngr::onDeepLinkActivated(const std::string& url) {
  // Neither the link nor the token is ever logged: the link carries the token.
  const std::optional<std::string> token = FindQueryValue(url, "access_token");
  if (!token || token->empty()) {
    if (!url.empty()) engine::log::Warning("deep link: the link carries no access token");
    ShowNoTokenStatus();
    return;
  }
  // Stored only after a token was found, since RetryLater replays this link and
  // RetryWhenUnreachable gives up while it is empty.
  lastLink_ = url;
  // While the backend is away its panel stays up through the attempts to reach it.
  if (status != Status::ServiceUnreachable) UpdateStatus(Status::None);
  if (!CheckInternetConnection()) {
    engine::log::Info("CheckInternetConnection => false");
    return;
  }
  engine::log::Info("CheckInternetConnection => true");
  ApiConnection::GetMe<UserResponse>(
      *token, [self = engine::Ref<ProcessDeepLinkMngr>(this)](UserResponse answer) {
        ProcessDeepLinkMngr* login = self.Get();
        if (!login) return;
        // A false `success` covers both a refusal and a lost answer; ReportProfileFailure tells
        // them apart.
        if (!answer.success) {
          login->ReportProfileFailure(answer);
          return;
        }
        if (!HasUserAndTokens(answer)) {
          engine::log::Warning("login: the profile answer has no player or no tokens");
          login->ShowNoTokenStatus();
          return;
        }
        // Leaving ServiceUnreachable also makes a RetryLater that is still waiting do nothing when
        // it wakes.
        if (login->status == Status::ServiceUnreachable) {
          engine::log::Info("login: the backend answers again");
          login->UpdateStatus(Status::None);
        }
        login->StartRoutine(login->LoginRoutine(std::move(answer)));
      });
}

// A failed launcher query counts as not installed, so it leads to NoApp too.
void ProcessDeepLinkMngr::ShowNoTokenStatus() {
  UpdateStatus(IsAppInstalled(Settings().OrvikLauncherBundleID) ? Status::NotLoggedInWithLauncher
                                                                : Status::NoApp);
}

void ProcessDeepLinkMngr::ReportProfileFailure(const UserResponse& answer) {
  engine::log::Warning("Api Connection a.Failed");
  // Has to come first: when a retry is arranged, the ServiceUnreachable panel must not be replaced
  // by a no-token one.
  if (RetryWhenUnreachable(answer)) return;
  ShowNoTokenStatus();
  engine::log::Warning("\nError Message:  {}", answer.message);
}

bool ProcessDeepLinkMngr::RetryWhenUnreachable(const UserResponse& answer) {
  // A refusal comes with the backend's message; a transport failure leaves the record empty. A
  // player whose backend is away holds a good token: asking them to get the launcher is wrong.
  if (answer.success || !answer.message.empty() || lastLink_.empty()) return false;
  // Logged only on entering the state, so a long outage does not repeat the line at each attempt.
  if (status != Status::ServiceUnreachable)
    engine::log::Warning("login: the backend cannot be reached; trying again every {} s",
                         ServiceRetrySeconds);
  UpdateStatus(Status::ServiceUnreachable);
  // Keeps a single RetryLater waiting: several failed answers within one interval lead to one new
  // attempt.
  if (!retryPending_) {
    retryPending_ = true;
    StartRoutine(RetryLater());
  }
  return true;
}

engine::Routine ProcessDeepLinkMngr::RetryLater() {
  co_await engine::RealSeconds(ServiceRetrySeconds);
  // Cleared before the link is replayed, so that another failure can schedule the next wait. If
  // the status changed meanwhile, the chain of retries ends here.
  retryPending_ = false;
  if (status == Status::ServiceUnreachable) onDeepLinkActivated(lastLink_);
}

void ProcessDeepLinkMngr::StoreTokens(const UserResponse& answer) {
  // An answer without tokens leaves the stored pair untouched.
  if (!answer.tokens) return;
  engine::Prefs::SetProtectedString(LoginPrefKeys::AccessToken, answer.tokens->access_token);
  engine::Prefs::SetProtectedString(LoginPrefKeys::RefreshToken, answer.tokens->refresh_token);
}

void ProcessDeepLinkMngr::LoadMainSceneSoon() {
  // Both branches of a first login end here within moments of each other; one load is enough.
  if (IsInvoking("LoadMainScene")) return;
  // The name must match the one IsInvoking asks for above, or a second load would be scheduled.
  Invoke("LoadMainScene", 3, [this] { GetWorld().LoadSceneAsync(Settings().MainSceneName); });
}

void ProcessDeepLinkMngr::JoinThisGame(const std::string& token) {
  // With coin 0, JoinGame sends the request once, without the repeat it keeps for joins that move
  // coins.
  const ::JoinGame join(0, "{}");
  ApiConnection::JoinGame<Response<::JoinGame>>(
      join, Settings().GameSlug, token,
      [self = engine::Ref<ProcessDeepLinkMngr>(this), token](const Response<::JoinGame>& /*whatever*/) {
        // The join's answer is not looked at; the stored mark decides. At 0 it becomes 1, and a
        // further profile read stores tokens and schedules the scene load alongside LoginRoutine.
        // Later logins stop here and leave both to the routine.
        if (engine::Prefs::GetInt(LoginPrefKeys::FirstJoin, 0) != 0) return;
        engine::Prefs::SetInt(LoginPrefKeys::FirstJoin, 1);
        ApiConnection::GetMe<UserResponse>(token, [self](UserResponse answer) {
          ProcessDeepLinkMngr* login = self.Get();
          if (!login) return;
          if (!answer.success) {
            login->ReportProfileFailure(answer);
            return;
          }
          login->StoreTokens(answer);
          login->LoadMainSceneSoon();
        });
      });
}

// A missing player and a missing entry for this game both count as not current. The versions must
// be equal; a newer one does not pass.
bool ProcessDeepLinkMngr::IsThisGameCurrent(const UserResponse& answer) const {
  const Game* game = answer.user ? FindThisGame(*answer.user) : nullptr;
  return game && game->version == engine::Application::Version();
}

engine::Routine ProcessDeepLinkMngr::LoginRoutine(UserResponse answer) {
  // Rereads below replace only answer.user, so this token from the first answer serves every
  // request of the routine.
  const std::string token = answer.tokens->access_token;
  JoinThisGame(token);

  // Wait for the profile to show this game at this version, reading it again now and then.
  const double started = engine::Time::RealtimeSinceStartup();
  double lastRead = started;
  // Shared with the callback, so an answer that arrives after the loop has given up still has
  // somewhere to be written.
  auto reread = std::make_shared<std::optional<UserResponse>>();
  bool reading = false;
  // Tested before any waiting, so a profile that already shows this version skips the loop.
  while (!IsThisGameCurrent(answer)) {
    const double now = engine::Time::RealtimeSinceStartup();
    if (now - started >= VersionWaitSeconds) {
      engine::log::Warning("login: the profile does not show this game's version; the status check decides");
      break;
    }
    // The callback only fills the slot; it is consumed here, on the routine's own turn. A failed
    // or playerless answer is dropped and the previous player kept. The interval restarts when the
    // answer is picked up: with a recheck interval of 5 s, a read sent at 10 s and picked up at 12
    // s is followed by the next at 17 s.
    if (reading && reread->has_value()) {
      if ((*reread)->success && (*reread)->user) answer.user = std::move((*reread)->user);
      reread->reset();
      reading = false;
      lastRead = now;
    }
    if (!reading && now - lastRead >= VersionRecheckSeconds) {
      reading = true;
      ApiConnection::GetMe<UserResponse>(token, [reread](UserResponse fresh) { *reread = std::move(fresh); });
    }
    co_await engine::NextFrame();
  }

  // Read once more even if the loop ended on a match, because the tokens stored and the status
  // judged below come from this answer.
  auto last = std::make_shared<std::optional<UserResponse>>();
  ApiConnection::GetMe<UserResponse>(token, [last](UserResponse fresh) { *last = std::move(fresh); });
  // The predicate captures a plain pointer: g++ 12 destroys non-trivial captures of a lambda made
  // inside a co_await expression twice.
  const std::optional<UserResponse>* arrived = last.get();
  // `last` lives across the wait and keeps `arrived` valid. A lost answer also arrives, as an
  // all-default record, so the wait ends and the success test catches it.
  co_await engine::Until([arrived] { return arrived->has_value(); });
  const UserResponse& fresh = **last;
  if (!fresh.success) {
    ReportProfileFailure(fresh);
    co_return;
  }
  StoreTokens(fresh);
  if (!fresh.user) {
    engine::log::Warning("login: the profile answer has no player");
    ShowNoTokenStatus();
    co_return;
  }
  // On false, CheckStatus has already put up the popup that explains why, so nothing more is done
  // here.
  if (CheckStatus(fresh)) LoadMainSceneSoon();
}

bool ProcessDeepLinkMngr::CheckStatus(const UserResponse& userResponse) {
  engine::log::Warning("Check Status method entered!");
  if (userResponse.success) engine::log::Warning("User Response Success!");
  if (userResponse.user)
    engine::log::Warning("User is found!");
  else
    engine::log::Warning("User is null!");
  if (!userResponse.user) return false;

  OrvikSDKManager* manager = OrvikSDKManager::Instance();
  // Maintenance is tested before the version, so an outdated build under maintenance gets the
  // maintenance popup and not the update one.
  if (userResponse.user->under_construction) {
    engine::log::Warning("Check Status Type Maintenance!");
    manager->ShowStatusPopup(StatusTypes::Maintenance, [self = engine::Ref<ProcessDeepLinkMngr>(this)] {
      if (ProcessDeepLinkMngr* login = self.Get()) login->ConnectWithOrvikButton();
      engine::DeviceServices::Current().Quit();
    });
    return false;
  }
  if (IsThisGameCurrent(userResponse)) {
    engine::log::Warning("Check Status Type Nothing!");
    engine::log::Warning("Return true from Check Status!");
    return true;
  }
  // Also when the profile has no entry for this game at all: this build is not the one expected.
  engine::log::Warning("Check Status Type UpdateGameVersion!");
  manager->ShowStatusPopup(StatusTypes::UpdateGameVersion, [self = engine::Ref<ProcessDeepLinkMngr>(this)] {
    // The page is opened before quitting; if the component is already gone, the game still quits.
    if (ProcessDeepLinkMngr* login = self.Get()) login->DownloadButton();
    engine::DeviceServices::Current().Quit();
  });
  return false;
}

// Asks the device only whether a network is reachable. A backend that is down passes this test and
// is handled by RetryWhenUnreachable.
bool ProcessDeepLinkMngr::CheckInternetConnection() {
  if (engine::DeviceServices::Current().Reachability() != engine::NetworkReachability::NotReachable)
    return true;
  OrvikSDKManager::Instance()->ShowStatusPopup(StatusTypes::NoConnection,
                                               [self = engine::Ref<ProcessDeepLinkMngr>(this)] {
                                                 if (ProcessDeepLinkMngr* login = self.Get())
                                                   login->OpenSettingsAndRecheck();
                                               });
  return false;
}

void ProcessDeepLinkMngr::OpenSettingsAndRecheck() {
  engine::DeviceServices::Current().OpenSettings();
  // A false answer has already put up a fresh NoConnection popup.
  if (CheckInternetConnection()) OrvikSDKManager::Instance()->HideStatusPopup();
}

// Callers cannot tell a failed query from an absent app; the difference is only in the log.
bool ProcessDeepLinkMngr::IsAppInstalled(const std::string& bundleID) {
  engine::log::Info(" ********LaunchOtherApp ");
  const engine::LaunchQuery query = engine::DeviceServices::Current().QueryLaunchable(bundleID);
  if (query.queryFailed) {
    engine::log::Warning("exception{}", query.failure);
    return false;
  }
  return query.found;
}

// Sets all four panels from the new status, so whichever was showing before goes off and repeating
// a status changes nothing.
void ProcessDeepLinkMngr::UpdateStatus(Status _status) {
  status = _status;
  SetPanel(DownloadPanel, status == Status::NoApp);
  SetPanel(InitPanel, status == Status::None);
  SetPanel(ConnectWithOrvikPanel, status == Status::NotLoggedInWithLauncher);
  SetPanel(ServiceDownPanel, status == Status::ServiceUnreachable);
}

void ProcessDeepLinkMngr::DownloadButton() {
  engine::DeviceServices::Current().OpenUrl(Settings().OrvikLauncherURL());
}

void ProcessDeepLinkMngr::ConnectWithOrvikButton() {
  const engine::LaunchQuery query =
      engine::DeviceServices::Current().QueryLaunchable(Settings().OrvikLauncherBundleID);
  // When the query itself fails, the player is sent to the same address DownloadButton opens
  // instead of the launcher's game link.
  if (query.queryFailed) {
    engine::log::Error("launcher query failed: {}", query.failure);
    engine::DeviceServices::Current().OpenUrl(Settings().OrvikLauncherURL());
    return;
  }
  engine::DeviceServices::Current().OpenUrl(Settings().OrvikLauncherGameLink);
}

}  // namespace OrvikSDK
