// A recorded single-player round: what it was played from (build, tuning, seed, screen, player),
// how it ended (score, frames, final-state hash), and, frame by frame, what the round took from
// the outside world: each frame's length and time scale, the taps, buff presses, pauses, answers
// and offer decisions, and the data values it read. Frames of the same length are stored as runs
// and everything else as one-byte codes with small numbers after them, so a minute of steady play
// takes a few hundred bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

// What the outside world can do to a round. Each is applied at the start of a frame.
enum class RoundEvent : uint8_t {
  Tap,
  BuffClone,
  BuffDestroy,
  Pause,
  Resume,
  Balance,          // the coin balance a fatal contact asked for (value)
  PaymentSent,      // a continue payment left for the backend
  PaymentAnswered,  // its answer (value 1 booked, 0 refused)
  AdRewarded,
  Decline,
  Quit,             // left for the menu from the pause screen
  TokensLeft,       // the day's collectable tokens as the round read them (value)
  TokensUnknown,    // the player's data could not be read
  BoostersClone,    // Clone boosters in the inventory (value)
  BoostersDestroy,  // Destroy boosters (value)
  Count
};

enum class RoundEnd : uint8_t { Over, Quit };

struct ReplayHeader {
  std::string build;
  uint64_t tuningHash = 0;
  uint64_t seed = 0;
  uint16_t screenWidth = 540, screenHeight = 960;
  std::string player;  // the backend's user id, empty when nobody was logged in
};

struct ReplayResult {
  RoundEnd end = RoundEnd::Over;
  int score = 0;
  int64_t frames = 0;
  uint64_t hash = 0;
  int coins = 0, tokens = 0, continuesPaid = 0, continuesByAd = 0;
};

struct Replay {
  ReplayHeader header;
  ReplayResult result;
  std::vector<uint8_t> ops;  // the frames and events, as ReplayOpWriter wrote them
};

// The file's bytes; and back (nullopt with `error` set for anything that is not a whole replay).
std::vector<uint8_t> EncodeReplay(const Replay& replay);
std::optional<Replay> DecodeReplay(std::span<const uint8_t> bytes, std::string* error);

// Frames are checked against a small hash of the round's state every this many frames, so a
// replay that goes another way is caught near where it did.
constexpr int64_t kCheckpointFrames = 30;

// Appends frames and events to a byte buffer. It allocates only when the buffer it was given runs
// out of room (reserve enough for a long round up front).
class ReplayOpWriter {
 public:
  explicit ReplayOpWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Frame(float realSeconds, float timeScale);
  void Event(RoundEvent event, int value = 0);
  // An event that came between two frames (a tool calling, a test): it belongs after the frame
  // written last, before the next one begins.
  void EventAfterFrame(RoundEvent event, int value = 0);
  void Checkpoint(uint16_t check);
  // Writes the run still open.
  void Flush();

 private:
  void Byte(uint8_t b) { out_.push_back(b); }
  void Varint(uint32_t v);
  void Float(float f);
  std::vector<uint8_t>& out_;
  float step_ = -1, scale_ = 1;
  int run_ = 0;
};

// The ops decoded: every frame with the events applied at its start and the checkpoint taken
// before them (if one was).
struct ReplayFrame {
  float realSeconds = 0;
  float timeScale = 1;
  uint32_t firstEvent = 0, eventCount = 0;
  bool hasCheckpoint = false;
  uint16_t checkpoint = 0;
};
struct ReplayEventEntry {
  RoundEvent event;
  int32_t value;
  bool afterFrame = false;  // applied once the frame is over, not at its start
};
struct ReplayScript {
  std::vector<ReplayFrame> frames;
  std::vector<ReplayEventEntry> events;
};
std::optional<ReplayScript> ReadReplayOps(std::span<const uint8_t> ops, std::string* error);

// Does the event carry a value?
bool EventHasValue(RoundEvent event);

}  // namespace game
