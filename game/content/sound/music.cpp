// The two music loops: a gentle menu tune in F major and a driving round tune in A minor. Each is
// a chord progression with bass, an arpeggio, a lead melody and drums, rendered into a wrapping
// buffer so note tails at the end continue into the start and the loop has no seam.
#include "engine/audio/synth/finish.h"
#include "engine/audio/synth/oscillators.h"
#include "game/content/sound/sounds.h"

#include <array>
#include <cmath>
#include <span>

namespace game::sound {
namespace {

// Kept as a float so that conversions between seconds and samples need no cast at each use.
constexpr float kRate = static_cast<float>(kSampleRate);

struct Note {
  float start;   // in eighth notes from the loop's start
  float length;  // in eighth notes
  int midi;
};

struct Chord {
  int root;                  // MIDI note of the bass root
  std::array<int, 3> tones;  // chord tones (MIDI) for the arpeggio
};

struct Song {
  float bpm;
  int bars;
  std::span<const Chord> chords;  // one per bar, repeating
  std::span<const Note> melody;
  float lead_duty;
  bool driving;  // eighth-note bass, snare on 2 and 4, busier hats
};

// Holds one song's mix while it is built. Each part adds its samples to the same buffer, so parts
// overlap freely and none overwrites another.
class Renderer {
 public:
  // An eighth lasts half a beat: 60 / 140 / 2 is about 0.214 s at 140 bpm, so eight bars of eight
  // eighths make a loop of about 13.7 s. The song is held by reference and must outlive the
  // renderer.
  explicit Renderer(const Song& song)
      : song_(song),
        eighth_(60.0f / song.bpm / 2),
        buffer_(static_cast<std::size_t>(std::lround(eighth_ * 8 * static_cast<float>(song.bars) * kRate)),
                true) {}

  std::vector<float>& Render() {
    for (int bar = 0; bar < song_.bars; ++bar) {
      // Chords repeat when there are more bars than chords: of 8 bars over 4 chords, bar index 5
      // takes chord index 1. An empty list would make the modulo divide by zero.
      const Chord& chord = song_.chords[static_cast<std::size_t>(bar) % song_.chords.size()];
      const float bar_start = static_cast<float>(bar * 8);
      Bass(chord, bar_start);
      Arpeggio(chord, bar_start);
      Drums(bar_start);
    }
    for (const Note& note : song_.melody)
      Lead(note);
    return buffer_.Data();
  }

 private:
  // Adds one enveloped tone; `wave` maps phase to a sample.
  template <class Wave>
  void Tone(float start_s, float hold_s, float hz, float gain, const Envelope& env, const Wave& wave,
            float vibrato = 0) {
    const auto first = static_cast<std::int64_t>(std::lround(start_s * kRate));
    const auto count = static_cast<std::int64_t>(env.Length(hold_s) * kRate);
    double phase = 0;
    for (std::int64_t i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) / kRate;
      // Vibrato joins after 0.12 s, so the attack stays steady; a depth of 0.006 sways the pitch
      // by 0.6 percent, 5.5 times a second.
      const float wobble = vibrato > 0 && t > 0.12f ? 1 + vibrato * std::sin(kTau * 5.5f * t) : 1;
      // Phase counts cycles and is accumulated rather than computed from t, so a changing pitch
      // bends the wave without a jump.
      phase += hz * wobble / kRate;
      buffer_.Add(first + i, wave(phase) * gain * env.At(t, hold_s));
    }
  }

  void Bass(const Chord& chord, float bar_start) {
    const Envelope env{0.004f, 0.05f, 0.8f, 0.03f};
    auto wave = [](double p) { return Triangle(p); };
    if (song_.driving) {
      for (int i = 0; i < 8; ++i) {
        const int note = chord.root + (i % 2 == 1 ? 12 : 0);
        Tone(Seconds(bar_start + static_cast<float>(i)), eighth_ * 0.8f, MidiToHz(static_cast<float>(note)),
             0.34f, env, wave);
      }
    } else {
      // The calm bass plays root, fifth and octave at eighths 0, 4 and 6: root 41 gives 41, 48 and
      // 53.
      Tone(Seconds(bar_start), eighth_ * 3.6f, MidiToHz(static_cast<float>(chord.root)), 0.36f, env, wave);
      Tone(Seconds(bar_start + 4), eighth_ * 1.8f, MidiToHz(static_cast<float>(chord.root + 7)), 0.3f, env,
           wave);
      Tone(Seconds(bar_start + 6), eighth_ * 1.8f, MidiToHz(static_cast<float>(chord.root + 12)), 0.28f, env,
           wave);
    }
  }

  void Arpeggio(const Chord& chord, float bar_start) {
    const Envelope env{0.002f, 0.04f, 0.35f, 0.03f};
    const int pattern[4] = {0, 1, 2, 1};
    const int steps = song_.driving ? 16 : 8;
    const float step = 8.0f / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
      // Chord tones go up and back, an octave above the table: {69, 72, 76} plays 81, 84, 88, 84.
      const int tone = chord.tones[static_cast<std::size_t>(pattern[i % 4])] + 12;
      Tone(Seconds(bar_start + step * static_cast<float>(i)), eighth_ * step * 0.5f,
           MidiToHz(static_cast<float>(tone)), song_.driving ? 0.07f : 0.09f, env,
           [](double p) { return Square(p, 0.125f); });
    }
  }

  void Lead(const Note& note) {
    const Envelope env{0.006f, 0.1f, 0.6f, 0.07f};
    const float duty = song_.lead_duty;
    Tone(
        Seconds(note.start), eighth_ * note.length * 0.92f, MidiToHz(static_cast<float>(note.midi)), 0.2f,
        env, [duty](double p) { return Square(p, duty) * 0.8f + Triangle(p) * 0.2f; }, 0.006f);
  }

  void Kick(float at) {
    const auto first = static_cast<std::int64_t>(std::lround(Seconds(at) * kRate));
    double phase = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(0.18f * kRate); ++i) {
      const float t = static_cast<float>(i) / kRate;
      // The pitch drops from 155 Hz towards 45 Hz, covering about 63 percent of the fall in the
      // first 30 ms.
      phase += (45 + 110 * std::exp(-t / 0.03f)) / kRate;
      buffer_.Add(first + i, Sine(phase) * 0.55f * std::exp(-t / 0.06f) * std::min(1.0f, t / 0.001f));
    }
  }

  void NoiseHit(float at, float length, float gain, float decay, bool bright) {
    const auto first = static_cast<std::int64_t>(std::lround(Seconds(at) * kRate));
    float low = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(length * kRate); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float n = noise_.Next();
      // A one-pole low-pass: each sample moves a quarter of the way to the noise, and subtracting
      // the result from the noise leaves the high part.
      low += 0.25f * (n - low);
      const float sample = bright ? n - low : low;  // high-passed hats, darker snare body
      // The last 3 ms fade to zero, because the decay alone has not reached silence where the hit
      // is cut off: exp(-0.16 / 0.05) is about 0.04.
      buffer_.Add(first + i, sample * gain * std::exp(-t / decay) * std::min(1.0f, (length - t) / 0.003f));
    }
  }

  void Drums(float bar_start) {
    for (int beat = 0; beat < 4; ++beat) {
      const float at = bar_start + static_cast<float>(beat * 2);
      // Beats count from 0. The calm song kicks on beats 0 and 2; the driving one kicks on all
      // four and adds the snare on 1 and 3.
      if (song_.driving || beat % 2 == 0) Kick(at);
      if (song_.driving && beat % 2 == 1) NoiseHit(at, 0.16f, 0.32f, 0.05f, false);
      NoiseHit(at + 1, 0.05f, song_.driving ? 0.14f : 0.09f, 0.015f, true);
      if (song_.driving) NoiseHit(at, 0.03f, 0.06f, 0.01f, true);
    }
  }

  float Seconds(float eighths) const { return eighths * eighth_; }

  const Song& song_;
  // Must stay declared above buffer_: members are initialized in declaration order, and the
  // buffer's size is computed from this.
  float eighth_;
  MixBuffer buffer_;
  // One generator feeds all the noise hits, so adding or reordering a hit changes the noise of
  // those after it; the fixed seed keeps each render the same.
  Noise noise_{0x51u};
};

// F major: F, Dm, Bb, C.
constexpr std::array<Chord, 4> kMenuChords = {{
    {41, {65, 69, 72}},
    {38, {62, 65, 69}},
    {46, {58, 62, 65}},
    {36, {60, 64, 67}},
}};
constexpr std::array<Note, 16> kMenuMelody = {{
    {0, 2, 69},
    {2, 2, 72},
    {4, 3, 77},
    {7, 1, 76},  // F
    {8, 2, 74},
    {10, 2, 72},
    {12, 4, 69},  // Dm
    {16, 2, 70},
    {18, 2, 74},
    {20, 2, 77},
    {22, 2, 74},  // Bb
    {24, 2, 72},
    {26, 2, 76},
    {28, 2, 79},
    {30, 1, 76},
    {31, 1, 74},  // C
}};

// A minor: Am, F, C, G.
constexpr std::array<Chord, 4> kGameChords = {{
    {45, {69, 72, 76}},
    {41, {65, 69, 72}},
    {48, {60, 64, 67}},
    {43, {67, 71, 74}},
}};
// Covers 64 eighths, two passes of the four chords with a different phrase on the second. Changing
// the song's bar count needs matching notes here.
constexpr std::array<Note, 41> kGameMelody = {{
    {0, 1, 69},  {1, 1, 72},  {2, 2, 76},  {4, 2, 81},  {6, 1, 79},  {7, 1, 76},   // Am
    {8, 2, 77},  {10, 1, 76}, {11, 1, 72}, {12, 3, 69}, {15, 1, 72},               // F
    {16, 2, 79}, {18, 1, 76}, {19, 1, 79}, {20, 2, 76}, {22, 1, 74}, {23, 1, 72},  // C
    {24, 2, 74}, {26, 2, 71}, {28, 2, 67}, {30, 2, 71},                            // G
    {32, 2, 81}, {34, 1, 79}, {35, 1, 76}, {36, 2, 81}, {38, 2, 76},               // Am
    {40, 1, 77}, {41, 1, 79}, {42, 2, 81}, {44, 2, 77}, {46, 2, 72},               // F
    {48, 1, 76}, {49, 1, 79}, {50, 2, 84}, {52, 2, 79}, {54, 2, 76},               // C
    {56, 2, 74}, {58, 2, 79}, {60, 2, 71}, {62, 1, 74}, {63, 1, 76},               // G
}};

}  // namespace

// Both songs are named locals declared before the renderer, because it keeps a reference to the
// chosen one. Finish runs while the renderer, and so its buffer, is still alive.
Pcm MakeMusic(Music music) {
  const Song menu{92, 4, kMenuChords, kMenuMelody, 0.25f, false};
  const Song game{140, 8, kGameChords, kGameMelody, 0.5f, true};
  Renderer renderer(music == Music::Menu ? menu : game);
  return Finish(renderer.Render(), 0.8f, true);
}

// These names differ from MenuMusic and GameMusic, under which LoadGameSounds registers the clips.
std::string_view Name(Music music) {
  return music == Music::Menu ? "music_menu" : "music_game";
}

}  // namespace game::sound
