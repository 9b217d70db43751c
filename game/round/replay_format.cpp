/*
 * Packs a recorded round into bytes and unpacks it again, in two layers. ReplayOpWriter turns
 * frames and events into a stream of op codes, and ReadReplayOps expands such a stream back into
 * frames with their events. EncodeReplay wraps the finished stream in a header and the round's
 * result; DecodeReplay undoes that without looking inside the ops. Numbers are stored low byte
 * first or as varints, so the bytes do not depend on the machine's byte order. The two directions
 * agree only through matching field order, the shared op codes and EventHasValue, so they have to
 * change together.
 */
#include "game/round/replay_format.h"

#include <cmath>
#include <cstring>

namespace game {

namespace {

constexpr char kMagic[4] = {'S', 'W', 'R', 'P'};
constexpr uint8_t kFormatVersion = 1;
// Frame lengths that are whole 240ths of a second (the game's frame ticks) are stored as counts.
constexpr int kTicksPerSecond = 240;

// The stream is an op byte followed by whatever operands that op takes. An event's op is 0xA0 plus
// its RoundEvent number, so Tap is 0xA0 and BoostersDestroy 0xAE; reordering that enum would
// change the meaning of stored replays.
enum Op : uint8_t {
  kRunLast = 0x7F,  // 0x00..0x7F: a run of 1..128 frames
  kStepTicks = 0x80,
  kStepExact = 0x81,
  kScaleZero = 0x82,
  kScaleOne = 0x83,
  kScaleExact = 0x84,
  kCheckpoint = 0x85,
  kAfterFrame = 0x86,  // the event that follows came after its frame
  kEventBase = 0xA0,
};

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1 and -3 become 0, 1, 2 and 5.
uint32_t ZigZag(int32_t v) {
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
// The low bit is the sign: it becomes a mask of all zeros or all ones, so 5 gives 2 ^ 0xFFFFFFFF,
// which is -3.
int32_t UnZigZag(uint32_t v) {
  return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void Byte(uint8_t b) { out_.push_back(b); }
  // Seven bits go into each byte, lowest first, and the high bit says that more follow: 300 is
  // written as 0xAC 0x02.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<uint8_t>(v));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
      Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U16(uint16_t v) {
    Byte(static_cast<uint8_t>(v));
    Byte(static_cast<uint8_t>(v >> 8));
  }
  void String(const std::string& s) {
    Varint(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }

 private:
  std::vector<uint8_t>& out_;
};

// Failure is sticky: past the end Byte returns 0 and ok_ stays false, so a caller may do a row of
// reads and check Ok() once afterwards. pos_ never goes beyond in_.size(), which keeps the
// subtractions in String and Bytes from wrapping.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return pos_ >= in_.size(); }
  uint8_t Byte() {
    if (pos_ >= in_.size()) {
      ok_ = false;
      return 0;
    }
    return in_[pos_++];
  }
  uint64_t Varint() {
    uint64_t v = 0;
    // Takes at most ten bytes (shifts 0 to 63) and fails if the tenth still asks for more. When
    // the input runs out, Byte's 0 has no high bit and ends the loop as well.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = Byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
      v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }
  uint16_t U16() {
    const uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  float Float() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= static_cast<uint32_t>(Byte()) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  std::string String(size_t limit) {
    const uint64_t n = Varint();
    // ok_ is tested first because a length cut off in the middle may still look small. Comparing n
    // with the bytes left, instead of adding it to pos_, cannot overflow on a huge length.
    if (!ok_ || n > limit || n > in_.size() - pos_) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  // Returns a view into the input rather than a copy, so it is good only as long as the caller's
  // bytes are.
  std::span<const uint8_t> Bytes(uint64_t n) {
    if (!ok_ || n > in_.size() - pos_) {
      ok_ = false;
      return {};
    }
    auto s = in_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// nullopt_t converts to any optional, so ReadReplayOps and DecodeReplay can both return this
// directly. A null error just drops the message.
std::nullopt_t Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return std::nullopt;
}

}  // namespace

// Decides on both sides whether a varint follows the event's code. An event that gains a value
// must be listed here, or its value is neither written nor read.
bool EventHasValue(RoundEvent event) {
  switch (event) {
    case RoundEvent::Balance:
    case RoundEvent::PaymentAnswered:
    case RoundEvent::TokensLeft:
    case RoundEvent::BoostersClone:
    case RoundEvent::BoostersDestroy:
      return true;
    default:
      return false;
  }
}

// ---- ops ----

void ReplayOpWriter::Varint(uint32_t v) {
  while (v >= 0x80) {
    Byte(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  Byte(static_cast<uint8_t>(v));
}

// Stores the exact bit pattern, so the value read back equals the one recorded with no rounding
// through text.
void ReplayOpWriter::Float(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  for (int i = 0; i < 4; ++i)
    Byte(static_cast<uint8_t>(bits >> (8 * i)));
}

// A run of n frames is the single byte n - 1, so 0x00 means one frame and an empty run has no
// code; hence the early return.
void ReplayOpWriter::Flush() {
  if (run_ == 0) return;
  Byte(static_cast<uint8_t>(run_ - 1));
  run_ = 0;
}

// Writes a length or scale only when it changes, then counts the frame into the open run. The run
// is flushed before either change because its frames belong to the old values. For example, 200
// frames of 1/60 s at scale 1 become 0x80 0x04 (4 ticks), 0x7F (128 frames) and 0x47 (72 frames),
// the last once something flushes it.
void ReplayOpWriter::Frame(float realSeconds, float timeScale) {
  if (realSeconds != step_) {
    Flush();
    // The rounded count is used only if dividing it back gives the very same float. A length of
    // 0.01 s is 2.4 ticks and rounds to 2, which does not give 0.01 back, so it is stored exactly.
    const long ticks = std::lround(static_cast<double>(realSeconds) * kTicksPerSecond);
    if (ticks >= 0 && ticks < (1 << 20) &&
        static_cast<float>(static_cast<double>(ticks) / kTicksPerSecond) == realSeconds) {
      Byte(kStepTicks);
      Varint(static_cast<uint32_t>(ticks));
    } else {
      Byte(kStepExact);
      Float(realSeconds);
    }
    step_ = realSeconds;
  }
  if (timeScale != scale_) {
    Flush();
    if (timeScale == 0) {
      Byte(kScaleZero);
    } else if (timeScale == 1) {
      Byte(kScaleOne);
    } else {
      Byte(kScaleExact);
      Float(timeScale);
    }
    scale_ = timeScale;
  }
  // A run byte can hold at most 128 frames, so a full run is written at once.
  if (++run_ == kRunLast + 1) Flush();
}

// The open run goes out first because the reader attaches an event to the last frame it has seen.
// Balance with value 50 is 0xA5 0x64, 100 being the zigzag form of 50.
void ReplayOpWriter::Event(RoundEvent event, int value) {
  Flush();
  Byte(static_cast<uint8_t>(kEventBase + static_cast<uint8_t>(event)));
  if (EventHasValue(event)) Varint(ZigZag(value));
}

void ReplayOpWriter::EventAfterFrame(RoundEvent event, int value) {
  Flush();
  Byte(kAfterFrame);
  Byte(static_cast<uint8_t>(kEventBase + static_cast<uint8_t>(event)));
  if (EventHasValue(event)) Varint(ZigZag(value));
}

// Flushed for the same reason as an event: the check belongs to the latest frame counted.
void ReplayOpWriter::Checkpoint(uint16_t check) {
  Flush();
  Byte(kCheckpoint);
  Byte(static_cast<uint8_t>(check));
  Byte(static_cast<uint8_t>(check >> 8));
}

// Replays the writer's state machine: step and scale persist from op to op, and run bytes stamp
// them onto new frames. Any malformed op gives up the whole script, so a caller never gets part of
// one.
std::optional<ReplayScript> ReadReplayOps(std::span<const uint8_t> ops, std::string* error) {
  ReplayScript script;
  script.frames.reserve(ops.size() * 4);
  Reader in(ops);
  // scale starts at 1 like the writer's scale_, which is why a recording at normal speed has no
  // scale op. A length has no such default, so haveStep demands one before the first run.
  float step = 0, scale = 1;
  bool haveStep = false;
  bool after = false;
  while (!in.AtEnd()) {
    const uint8_t op = in.Byte();
    // After the mark only an event may come; a second mark is refused too.
    if (after && !(op >= kEventBase && op < kEventBase + static_cast<uint8_t>(RoundEvent::Count)))
      return Fail(error, "a mark for an event that is not there");
    if (op <= kRunLast) {
      if (!haveStep) return Fail(error, "frames before their length");
      for (int i = 0; i <= op; ++i) {
        ReplayFrame frame;
        frame.realSeconds = step;
        frame.timeScale = scale;
        // Events of all frames share one list. They are only ever added to the newest frame, so
        // firstEvent and eventCount describe an unbroken stretch of it.
        frame.firstEvent = static_cast<uint32_t>(script.events.size());
        script.frames.push_back(frame);
      }
    } else if (op == kStepTicks) {
      step = static_cast<float>(static_cast<double>(in.Varint()) / kTicksPerSecond);
      haveStep = true;
    } else if (op == kStepExact) {
      step = in.Float();
      haveStep = true;
      // The negated comparison also catches NaN, for which step >= 0 is false.
      if (!(step >= 0) || !std::isfinite(step)) return Fail(error, "a frame length out of range");
    } else if (op == kScaleZero || op == kScaleOne) {
      scale = op == kScaleZero ? 0.0f : 1.0f;
    } else if (op == kScaleExact) {
      scale = in.Float();
      if (!(scale >= 0) || !std::isfinite(scale)) return Fail(error, "a time scale out of range");
    } else if (op == kAfterFrame) {
      after = true;
      continue;
    } else if (op == kCheckpoint) {
      if (script.frames.empty()) return Fail(error, "a checkpoint before the first frame");
      script.frames.back().hasCheckpoint = true;
      script.frames.back().checkpoint = in.U16();
    } else if (op >= kEventBase && op < kEventBase + static_cast<uint8_t>(RoundEvent::Count)) {
      if (script.frames.empty()) return Fail(error, "an event before the first frame");
      const auto event = static_cast<RoundEvent>(op - kEventBase);
      int32_t value = 0;
      if (EventHasValue(event)) value = UnZigZag(static_cast<uint32_t>(in.Varint()));
      ReplayFrame& frame = script.frames.back();
      // A frame's events are its start's first, then those after it: a start event never follows.
      if (!after && frame.eventCount > 0 && script.events.back().afterFrame)
        return Fail(error, "an event at a frame's start after one at its end");
      script.events.push_back({event, value, after});
      ++frame.eventCount;
      after = false;
    } else {
      return Fail(error, "an unknown code in the frames");
    }
    // Operands cut off by the end were read as zeros and may already be in the script, but it is
    // dropped here.
    if (!in.Ok()) return Fail(error, "the frames end in the middle of a code");
  }
  return script;
}

// ---- the file ----

std::vector<uint8_t> EncodeReplay(const Replay& replay) {
  std::vector<uint8_t> out;
  out.reserve(64 + replay.header.build.size() + replay.header.player.size() + replay.ops.size());
  Writer w(out);
  // The order of the writes from here on is the file format, and DecodeReplay reads the fields in
  // the same order.
  for (char c : kMagic)
    w.Byte(static_cast<uint8_t>(c));
  w.Byte(kFormatVersion);
  w.String(replay.header.build);
  w.U64(replay.header.tuningHash);
  w.U64(replay.header.seed);
  w.U16(replay.header.screenWidth);
  w.U16(replay.header.screenHeight);
  w.String(replay.header.player);
  const ReplayResult& r = replay.result;
  w.Byte(static_cast<uint8_t>(r.end));
  w.Varint(ZigZag(r.score));
  w.Varint(static_cast<uint64_t>(r.frames));
  w.U64(r.hash);
  w.Varint(ZigZag(r.coins));
  w.Varint(ZigZag(r.tokens));
  w.Varint(ZigZag(r.continuesPaid));
  w.Varint(ZigZag(r.continuesByAd));
  // The length in front lets the decoder tell a shortened file from one with extra bytes after it.
  w.Varint(replay.ops.size());
  out.insert(out.end(), replay.ops.begin(), replay.ops.end());
  return out;
}

std::optional<Replay> DecodeReplay(std::span<const uint8_t> bytes, std::string* error) {
  Reader in(bytes);
  for (char c : kMagic) {
    if (in.Byte() != static_cast<uint8_t>(c)) return Fail(error, "not a Switchback replay");
  }
  // Only an exact match is read, so a change to the layout needs a new version number.
  if (in.Byte() != kFormatVersion) return Fail(error, "a replay format this build does not read");
  Replay replay;
  // A string longer than 128 bytes fails the reader, and with it the decode.
  replay.header.build = in.String(128);
  replay.header.tuningHash = in.U64();
  replay.header.seed = in.U64();
  replay.header.screenWidth = in.U16();
  replay.header.screenHeight = in.U16();
  replay.header.player = in.String(128);
  ReplayResult& r = replay.result;
  const uint8_t end = in.Byte();
  // Checked before the cast so that r.end holds a known enumerator. Quit is the last one; an
  // enumerator added after it has to move this bound.
  if (end > static_cast<uint8_t>(RoundEnd::Quit)) return Fail(error, "an unknown round end");
  r.end = static_cast<RoundEnd>(end);
  r.score = UnZigZag(static_cast<uint32_t>(in.Varint()));
  r.frames = static_cast<int64_t>(in.Varint());
  r.hash = in.U64();
  r.coins = UnZigZag(static_cast<uint32_t>(in.Varint()));
  r.tokens = UnZigZag(static_cast<uint32_t>(in.Varint()));
  r.continuesPaid = UnZigZag(static_cast<uint32_t>(in.Varint()));
  r.continuesByAd = UnZigZag(static_cast<uint32_t>(in.Varint()));
  const uint64_t size = in.Varint();
  std::span<const uint8_t> ops = in.Bytes(size);
  // The fields above may be zeros from failed reads; nothing has been returned yet, so one check
  // covers them all.
  if (!in.Ok()) return Fail(error, "the replay is cut short");
  if (!in.AtEnd()) return Fail(error, "bytes after the end of the replay");
  if (replay.header.screenWidth == 0 || replay.header.screenHeight == 0)
    return Fail(error, "a screen size of 0");
  // ops still points into the caller's bytes; the copy lets the Replay outlive them.
  replay.ops.assign(ops.begin(), ops.end());
  return replay;
}

}  // namespace game
