#include <fstream>
#include <sstream>

#include "app/scenes/menu_scene.h"
#include "engine/core/log.h"
#include "engine/device/deep_link_channel.h"
#include "login_world.h"
#include "sdk/login/back_to_orvik_button.h"
#include "sdk/login/login_pref_keys.h"
#include "sdk/records/records.h"

namespace login_test {
namespace {

using OrvikSDK::ProcessDeepLinkMngr;
using OrvikSDK::StatusTypes;
using Status = ProcessDeepLinkMngr::Status;

// Reads the bytes unchanged, so that a plain search can find a token anywhere in a binary database
// file.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using LoginFlow = LoginWorld;

TEST_F(LoginFlow, AFirstLoginJoinsStoresTheTokensAndOpensTheMainSceneThreeSecondsLater) {
  engine::LogCapture log;
  const std::string token = NewPlayerToken();
  Start(LinkWith(token));
  EXPECT_TRUE(PanelOn(login->InitPanel));
  EXPECT_FALSE(PanelOn(login->ConnectWithOrvikPanel));

  // Keeps the first moment at which a token is stored. The watcher runs while the world advances
  // and leaves the value alone once it is set, so later writes do not shift the start of the three
  // seconds.
  std::optional<double> storedAt;
  Watch([&] {
    if (!storedAt && !engine::Prefs::GetProtectedString(OrvikSDK::LoginPrefKeys::AccessToken).empty())
      storedAt = world.Time().time;
  });
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); })) << log.Joined();
  ASSERT_TRUE(storedAt.has_value());
  // The tolerance allows for time moving in whole frames.
  EXPECT_NEAR(world.Time().time - *storedAt, 3.0, 0.05);

  // The pref was unset before, so the first login itself must have written it; the next start then
  // takes the returning player's path.
  EXPECT_EQ(engine::Prefs::GetInt(OrvikSDK::LoginPrefKeys::FirstJoin, 0), 1);
  const std::string access = engine::Prefs::GetProtectedString(OrvikSDK::LoginPrefKeys::AccessToken);
  const std::string refresh = engine::Prefs::GetProtectedString(OrvikSDK::LoginPrefKeys::RefreshToken);
  EXPECT_FALSE(refresh.empty());

  // The stored token is the player's: the backend accepts it.
  std::optional<UserResponse> me;
  OrvikSDK::ApiConnection::GetMe<UserResponse>(access, [&](UserResponse r) { me = std::move(r); });
  ASSERT_TRUE(RunUntil([&] { return me.has_value(); }));
  ASSERT_TRUE(me->success);
  EXPECT_EQ(me->user->id, userId_);
  // The signed zero-coin join made the player a player of this game, without booking anything.
  ASSERT_EQ(me->user->games.size(), 1u);
  EXPECT_EQ(me->user->games[0].game_slug, kGame);
  EXPECT_TRUE(backend_->Ledger(userId_, kGame).empty());

  // Protected at rest and never written to the log.
  ASSERT_TRUE(prefs_.Save());
  // The token from the link is searched for as well as the stored pair, since either could leak.
  for (const std::string& secret : {token, access, refresh}) {
    EXPECT_EQ(FileText(folder_.Path() / "prefs.sqlite3").find(secret), std::string::npos);
    EXPECT_FALSE(log.Contains(secret));
  }
  // The login survives the scene change; the first scene's panels are gone with it.
  EXPECT_EQ(ProcessDeepLinkMngr::Instance(), login);
  EXPECT_FALSE(login->InitPanel);
}

TEST_F(LoginFlow, ReturningToTheFirstSceneRunsTheSameLoginAgain) {
  Start(LinkWith(NewPlayerToken()));
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  // The main scene (the loader) opens the menu by itself as soon as the player's data arrives, and
  // a load asked for in the same frame as the test's would win whenever the answer is that quick:
  // go back from the menu, as a player does.
  ASSERT_TRUE(RunUntil([&] { return world.ActiveScene().Name() == app::kMenuSceneName; }));
  world.LoadScene(app::kStartSceneName);
  world.RunFrames(1);
  ASSERT_EQ(world.ActiveScene().Name(), app::kStartSceneName);
  EXPECT_TRUE(PanelOn(login->InitPanel)) << "the surviving login shows the new scene's panels";
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  std::vector<OrvikSDK::OrvikSDKManager*> managers;
  world.FindAll(managers);
  EXPECT_EQ(managers.size(), 1u);
  std::vector<ProcessDeepLinkMngr*> logins;
  world.FindAll(logins);
  EXPECT_EQ(logins.size(), 1u);
}

TEST_F(LoginFlow, ALaterLoginOpensTheMainSceneAfterTheStatusCheck) {
  engine::Prefs::SetInt(OrvikSDK::LoginPrefKeys::FirstJoin, 1);
  engine::LogCapture log;
  Start(LinkWith(NewPlayerToken()));
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); })) << log.Joined();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Return true from Check Status!"));
  EXPECT_FALSE(engine::Prefs::GetProtectedString(OrvikSDK::LoginPrefKeys::AccessToken).empty());
  EXPECT_EQ(ShownStatusPopup(), nullptr);
  // A clean login warns with the status check's lines only (the login contract makes each of them
  // a warning); everything else it says is information, and nothing is an error.
  std::vector<std::string> warnings;
  for (const auto& line : log.Lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    // This test world loads no sounds, so the main scene's music is missing here (never in the game).
    if (line.level == engine::LogLevel::Warning && line.text.rfind("sound \"", 0) != 0)
      warnings.push_back(line.text);
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"Check Status method entered!", "User Response Success!",
                                                "User is found!", "Check Status Type Nothing!",
                                                "Return true from Check Status!"}));
}

// Both faults are present at once, and only the maintenance one may be reported, in the popup as
// well as in the log.
TEST_F(LoginFlow, MaintenanceWinsOverAVersionMismatchAndQuitsOnlyThroughItsButton) {
  engine::Prefs::SetInt(OrvikSDK::LoginPrefKeys::FirstJoin, 1);
  backend_->SetMaintenance(true);
  backend_->SetGameVersion(kGame, "9.9.9");
  engine::LogCapture log;
  Start(LinkWith(NewPlayerToken()));
  ASSERT_TRUE(RunUntil([&] { return ShownStatusPopup() != nullptr; }));
  EXPECT_EQ(ShownStatusTitle(), TitleOf(StatusTypes::Maintenance));
  EXPECT_TRUE(log.Contains("Check Status Type Maintenance!"));
  EXPECT_FALSE(log.Contains("Check Status Type UpdateGameVersion!"));
  // The popup halts game time. Code that has to go on behind it cannot depend on scaled time.
  EXPECT_EQ(world.Time().timeScale, 0);
  // Ten more seconds show that the popup neither gives way to the main scene nor closes the app by
  // itself.
  RunFor(10);
  EXPECT_FALSE(InMainScene());
  EXPECT_FALSE(engine::Application::IsQuitRequested());

  ShownStatusPopup()->ActionButton->Press();
  EXPECT_TRUE(engine::Application::IsQuitRequested());
  // Exactly one link is opened, the launcher's page for this game. The update popup further down
  // leads to the store instead.
  EXPECT_EQ(Opened(),
            std::vector<std::string>{OrvikSDK::OrvikSDKManager::orvikSDKSettings().OrvikLauncherGameLink});
}

TEST_F(LoginFlow, AnotherExpectedVersionShowsTheUpdatePopupAfterTheBoundedWait) {
  engine::Prefs::SetInt(OrvikSDK::LoginPrefKeys::FirstJoin, 1);
  backend_->SetGameVersion(kGame, "9.9.9");
  engine::LogCapture log;
  Start(LinkWith(NewPlayerToken()));
  // Taken from unscaled time, because the popup that ends the measurement sets the time scale to
  // 0.
  const double started = world.Time().unscaledTime;
  ASSERT_TRUE(RunUntil([&] { return ShownStatusPopup() != nullptr; }));
  // The popup may not come at the first mismatch: the login waits VersionWaitSeconds in case the
  // backend changes its mind. The margin covers requests and frames.
  EXPECT_NEAR(world.Time().unscaledTime - started, login->VersionWaitSeconds, 0.2);
  EXPECT_EQ(ShownStatusTitle(), TitleOf(StatusTypes::UpdateGameVersion));
  EXPECT_TRUE(PanelOn(login->InitPanel));
  RunFor(5);
  EXPECT_FALSE(InMainScene());
  ShownStatusPopup()->ActionButton->Press();
  EXPECT_TRUE(engine::Application::IsQuitRequested());
  EXPECT_EQ(Opened(), std::vector<std::string>{"market://details?id=com.orvik.orviklauncher"});
}

// The version is wrong at the start and put right after one second. To notice that, the login has
// to read the profile again during its wait, and the popup must then never appear.
TEST_F(LoginFlow, TheVersionWaitEndsEarlyOnceTheBackendExpectsThisVersion) {
  engine::Prefs::SetInt(OrvikSDK::LoginPrefKeys::FirstJoin, 1);
  backend_->SetGameVersion(kGame, "9.9.9");
  Start(LinkWith(NewPlayerToken()));
  RunFor(1);
  backend_->SetGameVersion(kGame, kAppVersion);  // the release went out while the player waited
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }, 8));
  EXPECT_EQ(ShownStatusPopup(), nullptr);
}

TEST_F(LoginFlow, NoNetworkShowsNoConnectionUntilTheButtonFindsItBack) {
  SetNetwork("none");
  engine::LogCapture log;
  Start(LinkWith(NewPlayerToken()));
  // Checked straight after Start, without running further frames, so the missing network has to be
  // noticed during the start itself.
  EXPECT_TRUE(log.Contains("CheckInternetConnection => false"));
  EXPECT_TRUE(PanelOn(login->InitPanel));
  ASSERT_NE(ShownStatusPopup(), nullptr);
  EXPECT_EQ(ShownStatusTitle(), TitleOf(StatusTypes::NoConnection));
  EXPECT_EQ(world.Time().timeScale, 0);

  ShownStatusPopup()->ActionButton->Press();  // still offline: a fresh popup replaces it
  // The frame lets the old popup go and the new one take its place before it is looked up again.
  world.RunFrames(1);
  ASSERT_NE(ShownStatusPopup(), nullptr);
  EXPECT_EQ(Opened(), std::vector<std::string>{"settings:network"});

  SetNetwork("carrier");
  // This press finds the network back, so the popup closes and game time runs again. It still
  // opens the network settings, which makes two opened links in all.
  ShownStatusPopup()->ActionButton->Press();
  world.RunFrames(1);
  EXPECT_EQ(ShownStatusPopup(), nullptr);
  EXPECT_EQ(world.Time().timeScale, 1);
  EXPECT_EQ(Opened().size(), 2u);
  RunFor(5);
  EXPECT_FALSE(InMainScene()) << "the login waits for the next link, pause or resume";

  world.SendAppPause(true);  // the app comes back: the login runs again with the launch link
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
}

// An unreachable backend is kept apart from a refused token: the player has a token, so sending
// him to the launcher would not help. The login shows its own panel and goes on trying.
TEST_F(LoginFlow, ABackendThatIsDownSaysSoKeepsTryingAndOpensTheMainSceneOnceItIsBack) {
  engine::LogCapture log;
  const std::string token = NewPlayerToken();
  // A loopback port where nothing listens: every request fails in transport.
  OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
  Start(LinkWith(token));
  ASSERT_TRUE(RunUntil([&] { return login->status == Status::ServiceUnreachable; }, 5)) << log.Joined();
  EXPECT_TRUE(PanelOn(login->ServiceDownPanel));
  EXPECT_FALSE(PanelOn(login->DownloadPanel)) << "the player holds a token: no \"Get the launcher\"";
  EXPECT_FALSE(PanelOn(login->ConnectWithOrvikPanel));
  EXPECT_FALSE(PanelOn(login->InitPanel));
  EXPECT_TRUE(log.Contains("the backend cannot be reached"));

  // It keeps checking: the panel stays while the backend is away.
  RunFor(10);
  EXPECT_EQ(login->status, Status::ServiceUnreachable);
  EXPECT_TRUE(PanelOn(login->ServiceDownPanel));
  EXPECT_FALSE(InMainScene());

  // Only the address is put right; no new link or pause follows. The login's own retry has to find
  // the backend and carry on to the main scene.
  OrvikSDK::ApiConnection::BaseURL = backend_->BaseUrl();  // the backend is back
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }, 15)) << log.Joined();
  EXPECT_TRUE(log.Contains("the backend answers again"));
  EXPECT_FALSE(log.Contains(token));
}

// The counterpart to the test above: here the backend does answer, and its refusal is final. The
// extra eight seconds would show a retry through a changed status.
TEST_F(LoginFlow, ARefusedTokenStillAsksForTheLauncher) {
  Start(LinkWith("not-a-token"));
  ASSERT_TRUE(RunUntil([&] { return login->status == Status::NotLoggedInWithLauncher; }, 5));
  EXPECT_FALSE(PanelOn(login->ServiceDownPanel));
  RunFor(8);
  EXPECT_EQ(login->status, Status::NotLoggedInWithLauncher) << "a refusal is not retried";
}

struct PanelCase {
  const char* name;
  const char* link;  // "FORGED" stands for a well-formed token the backend did not sign
  bool launcherInstalled;
  Status expected;
  // An empty string means that no warning is expected; the test looks at its first character to
  // decide.
  const char* logged;  // a warning that must appear
};

// One row per way a login can fail early, all run through the same checks.
class PanelChoice : public LoginWorld, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelChoice, EndsOnTheRightPanel) {
  const PanelCase& c = GetParam();
  // Kept in a variable of its own so that the log can be searched for it afterwards.
  const std::string forged = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjF9.bm90LXNpZ25lZA";
  std::string link = c.link;
  if (link == "FORGED") link = LinkWith(forged);
  engine::LogCapture log;
  Start(link, c.launcherInstalled);
  RunFor(2);
  EXPECT_EQ(login->status, c.expected);
  // Exactly one of the two panels may show, and the expected status decides which. Comparing each
  // panel with its condition also checks that the other one stays hidden.
  EXPECT_EQ(PanelOn(login->DownloadPanel), c.expected == Status::NoApp);
  EXPECT_EQ(PanelOn(login->ConnectWithOrvikPanel), c.expected == Status::NotLoggedInWithLauncher);
  EXPECT_FALSE(PanelOn(login->InitPanel));
  if (*c.logged) {
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.logged)) << log.Joined();
  }
  EXPECT_FALSE(log.Contains(forged));
  EXPECT_FALSE(InMainScene());
  // A login that failed must not leave a token behind for later use.
  EXPECT_EQ(engine::Prefs::GetProtectedString(OrvikSDK::LoginPrefKeys::AccessToken), "");
}

// The rows show that the launcher alone decides the panel: installed leads to the connect panel,
// not installed to the download panel, whether the link is absent, incomplete or refused. The last
// argument names each test after its row, so the names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    LoginFlow, PanelChoice,
    ::testing::Values(PanelCase{"NoLinkLauncherInstalled", "", true, Status::NotLoggedInWithLauncher, ""},
                      PanelCase{"NoLinkNoLauncher", "", false, Status::NoApp, ""},
                      PanelCase{"ForgedTokenLauncherInstalled", "FORGED", true,
                                Status::NotLoggedInWithLauncher, "Api Connection a.Failed"},
                      PanelCase{"ForgedTokenNoLauncher", "FORGED", false, Status::NoApp, "Error Message:  "},
                      PanelCase{"PairWithoutValue", "switchback://mylink?access_token", true,
                                Status::NotLoggedInWithLauncher, "no access token"},
                      PanelCase{"NoQuery", "switchback://mylink", false, Status::NoApp, "no access token"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LoginFlow, ALinkHandedOverWhileRunningLogsIn) {
  const std::filesystem::path socket = folder_.Path() / "links.sock";
  // Starts without a link but with a socket, so the login first ends on a panel and the link can
  // only arrive through the channel.
  Start("", true, socket);
  EXPECT_EQ(login->status, Status::NotLoggedInWithLauncher);
  ASSERT_TRUE(engine::DeepLinkChannel::HandOver(socket, LinkWith(NewPlayerToken())));
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
}

// The latest link handed over becomes the current launch URL, which the login after an app pause
// reads: here the second player's, not the one the game was opened with.
TEST_F(LoginFlow, ALinkHandedOverWhileRunningIsUsedByTheNextReLogin) {
  const std::filesystem::path socket = folder_.Path() / "links.sock";
  Start(LinkWith(NewPlayerToken()), true, socket);
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  const std::string second = LinkWith(NewPlayerToken());
  // userId_ belongs to the player created last, so it has to be read after the second
  // NewPlayerToken.
  const std::int64_t secondPlayer = userId_;
  ASSERT_TRUE(engine::DeepLinkChannel::HandOver(socket, second));
  RunFor(5);
  EXPECT_EQ(engine::DeviceServices::Current().LaunchUrl(), second);

  // Emptied on purpose: otherwise the first player's stored token would satisfy the wait below
  // before the new login had done anything.
  engine::Prefs::SetProtectedString(OrvikSDK::LoginPrefKeys::AccessToken, "");
  world.SendAppPause(true);
  ASSERT_TRUE(RunUntil(
      [&] { return !engine::Prefs::GetProtectedString(OrvikSDK::LoginPrefKeys::AccessToken).empty(); }, 10));
  EXPECT_EQ(login->status, Status::None);
  std::optional<UserResponse> me;
  OrvikSDK::ApiConnection::GetMe<UserResponse>(
      engine::Prefs::GetProtectedString(OrvikSDK::LoginPrefKeys::AccessToken),
      [&](UserResponse r) { me = std::move(r); });
  ASSERT_TRUE(RunUntil([&] { return me.has_value(); }));
  ASSERT_TRUE(me->success && me->user);
  // Asking the backend who owns the stored token proves that the second link was used, not merely
  // that some login succeeded.
  EXPECT_EQ(me->user->id, secondPlayer);
}

// A player whose stored document is nested deeper than the client reads (kept from before the
// backend refused such documents) is not locked out: the profile is read and the login goes on.
TEST_F(LoginFlow, APlayerWithADeepStoredDocumentStillLogsIn) {
  const std::string token = NewPlayerToken();
  std::optional<bool> joined;
  // The player joins first, so that there is a record of this game for the document to belong to.
  OrvikSDK::ApiConnection::JoinGame<Response<::JoinGame>>(
      ::JoinGame(0, "{}"), kGame, token, [&](Response<::JoinGame> a) { joined = a.success; });
  ASSERT_TRUE(RunUntil([&] { return joined.has_value(); }));
  // Two objects around 100 arrays make 102 levels, well past the 64 named in the log line below.
  const std::string deep = R"({"Collection":{"Deep":)" + std::string(100, '[') + std::string(100, ']') + "}}";
  backend_->PlantStoredConfig(userId_, kGame, deep);
  engine::LogCapture log;
  Start(LinkWith(token));
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); })) << log.Joined();
  EXPECT_FALSE(log.Contains("Api Connection a.Failed"));
  EXPECT_TRUE(log.Contains("nested deeper than 64 levels was not read"));
  // The document was skipped by the client, and the login must not have replaced it with an empty
  // one.
  EXPECT_EQ(backend_->StoredConfig(userId_, kGame), deep);
}

TEST_F(LoginFlow, BackToTheLauncherOpensTheGameLinkUnlessTheQueryFails) {
  Start("", false);
  engine::SceneObject& object = world.CreateObject("Back");
  auto& back = object.AddComponent<OrvikSDK::BackToOrvikButton>();
  back.Do();  // not installed: the game link all the same
  EXPECT_EQ(Opened(),
            std::vector<std::string>{OrvikSDK::OrvikSDKManager::orvikSDKSettings().OrvikLauncherGameLink});
  back.Hide();
  EXPECT_FALSE(object.ActiveSelf());
  back.Show();
  EXPECT_TRUE(object.ActiveSelf());

  // Uses a second device whose launcher query fails. It records opened links in the same place as
  // the first, so Opened() goes on working.
  engine::DesktopDeviceOptions failing;  // no launcher scheme: the query itself fails
  failing.recordOpenedUrlsTo = folder_.Path() / "opened";
  engine::DesktopDevice device(failing);
  engine::DeviceServices::Use(&device);
  engine::LogCapture log;
  back.Do();
  // When the query fails, the button falls back to the launcher's store page instead of the game
  // link, and still does something useful for the player.
  EXPECT_EQ(Opened().back(), "market://details?id=com.orvik.orviklauncher");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "launcher query failed"));
  // A failed query counts as not installed: the error is logged and does not reach the caller.
  EXPECT_FALSE(login->IsAppInstalled("com.orvik.orviklauncher"));
  EXPECT_TRUE(log.Contains("exception"));
  // The failing device is a local of this test, so the fixture's device has to be current again
  // before it is destroyed.
  engine::DeviceServices::Use(device_.get());
}

// The first login stays the shared instance. The newcomer takes its whole scene object with it,
// not just the component, which is checked after a frame has let the removal happen.
TEST_F(LoginFlow, ASecondLoginComponentRemovesItself) {
  Start("");
  engine::SceneObject& copy = world.CreateObject("Copy");
  copy.AddComponent<ProcessDeepLinkMngr>();
  world.RunFrames(1);
  EXPECT_EQ(ProcessDeepLinkMngr::Instance(), login);
  EXPECT_EQ(world.Find("Copy"), nullptr);
}

}  // namespace
}  // namespace login_test
