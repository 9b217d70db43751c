/*
 * Runs a game world on virtual time against a real backend process. Run and RunUntil let pending
 * requests finish before each frame, so network delay costs no game time. The constructor points
 * the process-wide connection and preferences at a newly added player, and the destructor clears
 * them, so two of these worlds must not overlap.
 */
#include "support/backend_world.h"

#include <chrono>
#include <optional>
#include <thread>

#include "engine/prefs/prefs.h"
#include "game/data/cheat_controller.h"
#include "game/data/pref_keys.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/records.h"

namespace game_test {
namespace {

engine::HttpClientOptions ShortDeadlines() {
  engine::HttpClientOptions options;
  options.timeouts.connect = std::chrono::milliseconds(300);
  options.timeouts.total = std::chrono::seconds(3);
  options.timeouts.stall = std::chrono::milliseconds(500);
  return options;
}

}  // namespace

BackendWorld::BackendWorld(test_support::BackendProcess& backend)
    : backend_(backend), http_(engine::HttpClient::Shared()), world_(clock_) {
  http_.SetTimeouts(ShortDeadlines().timeouts);
  engine::Prefs::DeleteAll();
  CheatController::IsCheating = false;
  OrvikSDK::ApiConnection::BaseURL = backend_.BaseUrl();
  OrvikSDK::ApiConnection::SetSecret(backend_.SigningKey());
  OrvikSDK::ApiConnection::SetHttpClient(nullptr);
  player_ = backend_.AddUser();
  token_ = backend_.Token(player_, 90 * 24 * 3600);  // long enough for tests that move the clock on
  engine::Prefs::SetProtectedString(PrefKeys::AccessToken, token_);
  poll_ = world_.AddFrameStartHook([this] { http_.Poll(); });
  world_.Scenes().Register("Test", [](engine::World&) {});
  world_.LoadSceneNow("Test");
}

BackendWorld::~BackendWorld() {
  // The hook goes first; Settle polls by itself, so late answers still arrive while the members
  // exist.
  world_.RemoveFrameStartHook(poll_);
  Settle();
  if (shifted_) ShiftClock(0);
  OrvikSDK::ApiConnection::SetSecret("");
  OrvikSDK::ApiConnection::BaseURL.clear();
  engine::Prefs::DeleteAll();
}

void BackendWorld::Settle() {
  // The limit is real time, since virtual time stands still here; a stuck request cannot hang the
  // test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (http_.InFlight() > 0 && std::chrono::steady_clock::now() < limit) {
    http_.Poll();
    if (http_.InFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void BackendWorld::Run(double seconds) {
  const double frame = 1.0 / 60.0;
  // Half a frame less keeps rounding from adding a frame: 0.1 s gives 6 frames, not 7.
  const double end = world_.Time().unscaledTime + seconds - frame / 2;
  while (world_.Time().unscaledTime < end) {
    Settle();
    world_.RunFrames(1, frame);
  }
  Settle();
}

bool BackendWorld::RunUntil(const std::function<bool()>& done, double limitSeconds) {
  const double frame = 1.0 / 60.0;
  const double end = world_.Time().unscaledTime + limitSeconds;
  while (!done() && world_.Time().unscaledTime < end) {
    Settle();
    world_.RunFrames(1, frame);
  }
  // Asked again because the last frame may have met the condition just as time ran out.
  return done();
}

void BackendWorld::ShiftClock(std::int64_t seconds) {
  backend_.SetClockOffset(seconds);
  shifted_ = seconds != 0;
  // Zero returns to the default clock; otherwise backend and client must move by the same offset.
  if (!shifted_) {
    OrvikSDK::ApiConnection::SetClock({});
    return;
  }
  OrvikSDK::ApiConnection::SetClock(
      [seconds] { return std::chrono::system_clock::now() + std::chrono::seconds(seconds); });
}

BackendWorld::Entry BackendWorld::ReadEntry() {
  std::optional<UserResponse> answer;
  OrvikSDK::ApiConnection::GetMe<UserResponse>(token_, [&answer](UserResponse a) { answer = std::move(a); });
  Settle();
  Entry entry;
  // No answer or no user gives the default entry, the same as a player without this game.
  if (!answer || !answer->user) return entry;
  for (const Game& game : answer->user->games) {
    if (game.game_slug != kGameSlug) continue;
    entry.found = true;
    entry.coin = game.coin;
    entry.config = records::WriteJsonText(game.config);
  }
  return entry;
}

}  // namespace game_test
