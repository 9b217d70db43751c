/*
 * Plays two-player matches over and over from a frame-start hook. Tick notices scene changes and
 * passes each frame to the menu, lobby or match handler; other scenes are left alone. PlayMatch
 * clears the match record on its first frame with a controller, then looks for a result, then for
 * a departure, and steers only when there is neither. The reported_ flag keeps the output to one
 * line per match, printed at a departure or else by Finish when the scene changes or the player is
 * destroyed. Menu, lobby, panel and buff presses share lastAction_ as their pacing clock.
 */
#include "app/autoplay/autoplay_two_players.h"

#include "app/autoplay/steering_clearance.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/net/room_client.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/script_targets.h"
#include "engine/ui/text.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_notes.h"
#include "game/multiplayer/player_controller_multiplayer.h"
#include "game/round/game_values.h"

namespace app {

namespace {
constexpr double kThinkSeconds = 1.2;  // a person's pause before pressing a button on a screen
constexpr float kHorizon = 1.1f;       // seconds of travel looked ahead
constexpr const char* kMenu = "MenuScene";
constexpr const char* kLobby = "LobbyScene";
constexpr const char* kMatch = "MultiplayerGameScene";

// An empty reference counts as inactive, so panels can be tested without a null check first.
bool Active(const engine::Ref<engine::SceneObject>& object) {
  engine::SceneObject* o = object.Get();
  return o && o->ActiveInHierarchy();
}
}  // namespace

TwoPlayerAutoplay::TwoPlayerAutoplay(engine::World& world, std::FILE* out)
    : world_(world), out_(out), locator_(engine::UiClickLocator(world)) {
  hook_ = world_.AddFrameStartHook([this] { Tick(); });
  enemies_.reserve(64);
  coins_.reserve(16);
  scratch_.reserve(64);
}

TwoPlayerAutoplay::~TwoPlayerAutoplay() {
  world_.RemoveFrameStartHook(hook_);
  // A match cut short by the end of the run still gets its line, so out_ must stay open until this
  // object is destroyed.
  if (inMatch_) Finish();
}

bool TwoPlayerAutoplay::Click(const char* name) {
  engine::ClickTarget target = locator_(name);
  if (target.status != engine::ClickTarget::Status::Ready) return false;
  Press(target.point.x, target.point.y);
  return true;
}

void TwoPlayerAutoplay::Press(float x, float y) {
  engine::Input::InjectTap(x, y);
}

void TwoPlayerAutoplay::Tick() {
  const double now = world_.Time().unscaledTime;
  const std::string& scene = world_.ActiveScene().Name();
  if (scene != scene_) {
    // Must run before scene_ is overwritten, since the old name tells that a match was left.
    if (inMatch_ && scene_ == kMatch) Finish();
    scene_ = scene;
    sceneSince_ = now;
    // Restarts the pause on arrival: the first menu press comes no sooner than 2.4 s after the
    // menu appears.
    lastAction_ = now;
    aloneSince_ = -1;
  }
  if (scene == kMenu)
    PlayMenu(now);
  else if (scene == kLobby)
    PlayLobby(now);
  else if (scene == kMatch)
    PlayMatch(now);
}

void TwoPlayerAutoplay::PlayMenu(double now) {
  if (now - lastAction_ < kThinkSeconds * 2) return;
  lastAction_ = now;
  // The first-entry how-to overlay covers the menu until its arrows are pressed.
  if (Click("ArrowLast") || Click("ArrowFirst")) return;
  Click("ButtonTwoPlayers");
}

void TwoPlayerAutoplay::PlayLobby(double now) {
  const engine::net::RoomClient* client = engine::net::RoomClient::For(world_);
  const engine::net::Room* room = client ? client->CurrentRoom() : nullptr;
  // Having no room or having a rival resets the wait; -1 means that no wait is being timed.
  if (!room || room->PlayerCount() >= 2) {
    aloneSince_ = -1;
    return;
  }
  if (aloneSince_ < 0) aloneSince_ = now;
  // At the default patience the first cancel comes after 12 s alone. aloneSince_ is kept, so the
  // press repeats about every 1.2 s until the room is left or someone joins.
  if (now - aloneSince_ > patience_ && now - lastAction_ > kThinkSeconds) {
    engine::log::Info("autoplay: alone in {} for {:.0f} s; trying again", room->Name(), now - aloneSince_);
    lastAction_ = now;
    Click("DelayCancel");
  }
}

void TwoPlayerAutoplay::PlayMatch(double now) {
  game::GameControllerMultiplayer* controller = game::GameControllerMultiplayer::Instance;
  if (!controller) return;
  if (!inMatch_) {
    inMatch_ = true;
    result_ = Result::None;
    resultAt_ = -1;
    reported_ = false;
    seconds_ = 0;
    seenEnemies_.clear();
    const engine::net::RoomClient* client = engine::net::RoomClient::For(world_);
    const engine::net::Room* room = client ? client->CurrentRoom() : nullptr;
    // Room and master role are noted at the start, so the line does not depend on the client still
    // being in the room when it is printed.
    room_ = room ? room->Name() : "-";
    master_ = client && client->IsMasterClient();
  }
  // Copied every frame because Finish runs after the scene has changed and reports the last value
  // seen.
  score_ = controller->score;
  // The first result seen sticks for the rest of the match; if both panels were active, the loss
  // would win.
  if (result_ == Result::None) {
    if (Active(controller->losePanel))
      result_ = Result::Lose;
    else if (Active(controller->winPanel))
      result_ = Result::Win;
    if (result_ != Result::None) resultAt_ = now;
  }
  // Returning here, ahead of the departure check, keeps a rival who leaves after the result from
  // changing how the match is reported.
  if (result_ != Result::None) {
    if (now - resultAt_ > kThinkSeconds && now - lastAction_ > kThinkSeconds) {
      lastAction_ = now;
      // If the expected panel's button cannot be clicked, the other panel's is tried.
      if (!Click(result_ == Result::Win ? "ButtonWinMenu" : "ButtonLoseMenu"))
        Click(result_ == Result::Win ? "ButtonLoseMenu" : "ButtonWinMenu");
    }
    return;
  }
  // The rival or the connection is gone for good: the match is over without a result. (A rival
  // who is only silent is waited for: the note goes when it is heard again.)
  if (Active(controller->departurePanel)) {
    if (!reported_) {
      const engine::Text* title = controller->departureTitle.Get();
      // Only this exact title counts as the rival leaving; any other, or none, is reported as a
      // lost connection.
      const bool left = title && title->text == game::MatchNotes::kOpponentLeft;
      Report(left ? "opponent-left" : "connection-lost");
      // With no result to time, resultAt_ holds the moment the departure panel was first seen.
      resultAt_ = now;
    }
    if (now - resultAt_ > kThinkSeconds && now - lastAction_ > kThinkSeconds) {
      lastAction_ = now;
      Click("ButtonDepartureMenu");
    }
    return;
  }
  if (!controller->isPlay) return;
  seconds_ += world_.Time().deltaTime;
  Steer(now);
}

void TwoPlayerAutoplay::Steer(double now) {
  // Relies on PlayMatch having checked Instance for null in the same frame.
  game::GameControllerMultiplayer* controller = game::GameControllerMultiplayer::Instance;
  game::PlayerControllerMultiplayer* player = controller->playerControllerMultiplayer;
  if (!player || !controller->gameValues) return;
  const engine::Vec2 at = player->transform().Position().xy();
  const float speed = controller->gameValues->speedPlayer.value;
  const float edge = player->positionXBorderRight + player->width / 2;
  auto nearby = [&](const char* tag, std::vector<engine::Vec2>& out) {
    out.clear();
    scratch_.clear();
    world_.FindAllWithTag(tag, scratch_);
    for (engine::SceneObject* o : scratch_) {
      const engine::Vec2 p = o->transform.Position().xy();
      // At speed 4 this keeps objects from 5.9 units below the character (4 * 1.1 + 1.5) to 1 unit
      // above it.
      if (p.y - at.y < 1 && p.y - at.y > -(speed * kHorizon + 1.5f)) out.push_back(p);
    }
  };
  nearby("Enemy", enemies_);
  nearby("Coin", coins_);
  // Every enemy that appeared here, whichever device spawned it.
  scratch_.clear();
  // scratch_ holds coins by now, and enemies_ only the near ones, so the enemies are fetched
  // again. Generation and index together form the key: an enemy is counted once however many
  // frames it lives, and a reused index with a new generation counts as another.
  world_.FindAllWithTag("Enemy", scratch_);
  for (engine::SceneObject* e : scratch_)
    seenEnemies_.insert((static_cast<uint64_t>(e->GetHandle().generation) << 32) | e->GetHandle().index);
  const Clearance keepWay = LookAhead(enemies_, coins_, at, player->isMovingLeft, speed, edge, kHorizon);
  const Clearance turnWay = LookAhead(enemies_, coins_, at, !player->isMovingLeft, speed, edge, kHorizon);
  const float keep = keepWay.nearest, turn = turnWay.nearest;
  const bool coinKeep = keepWay.pickup, coinTurn = turnWay.pickup;
  // Keep 0.1 and turn 0.5 taps to escape; 0.1 both ways does not, as turning gains nothing. Keep
  // 0.9 and turn 0.8 taps only for a coin found solely on the turning side. With keep between 0.2
  // and 0.6 the course is held.
  bool tap = (keep < 0.2f && turn > keep) || (keep > 0.6f && turn > 0.6f && coinTurn && !coinKeep);
  // Each tap reverses the direction, so a second one straight after would undo the first.
  if (tap && now - lastTap_ >= 0.12) {
    Press(static_cast<float>(engine::Screen::Width()) * 0.5f,
          static_cast<float>(engine::Screen::Height()) * 0.45f);
    lastTap_ = now;
  }
  // Cornered either way: a buff, if one is ready and affordable.
  if (keep < 0.05f && turn < 0.05f && now - lastAction_ > 0.5) {
    // Set even if neither buff can be clicked, which spaces the attempts by half a second.
    lastAction_ = now;
    if (!Click("ButtonBuffClone")) Click("ButtonBuffDestroy");
  }
}

void TwoPlayerAutoplay::Finish() {
  inMatch_ = false;
  // Counts the match even when its line was already printed at the departure.
  ++matches_;
  if (!reported_) Report(result_ == Result::None ? "unfinished" : "decided");
}

void TwoPlayerAutoplay::Report(const char* end) {
  reported_ = true;
  // Indexed by Result, so the order must follow that enum.
  static constexpr const char* kResult[] = {"none", "win", "lose"};
  engine::log::Info("autoplay: enemies seen in the match: {}", seenEnemies_.size());
  std::fprintf(out_, "match: result=%s room=%s master=%d score=%d coin=%d seconds=%.1f end=%s\n",
               kResult[static_cast<int>(result_)], room_.c_str(), master_ ? 1 : 0, score_,
               engine::Prefs::GetInt(PrefKeys::Coin, 0), seconds_, end);
  std::fflush(out_);
}

}  // namespace app
