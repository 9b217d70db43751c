// A small particle effect: sprites emitted from the object's position that move, shrink and fade.
// Particles live in a fixed pool (no allocation while playing) and use their own random numbers so
// effects never change the game's random sequence.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct ParticleSettings {
  std::string sprite = "particle";
  float duration = 0.5f;  // seconds of emission per play
  bool loop = false;
  float ratePerSecond = 0;  // continuous emission
  int burst = 16;           // emitted at once when played
  float lifetime = 0.6f;
  float speedMin = 1, speedMax = 3;  // world units per second
  float sizeStart = 0.25f, sizeEnd = 0.0f;
  Color colorStart = Color::White();
  Color colorEnd{1, 1, 1, 0};
  float gravity = 0;  // world units per second squared, downwards
  int maxParticles = 64;
  bool playOnAwake = false;
  bool useUnscaledTime = false;
  int sortingOrder = 10;
};

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float life = 1;
};

class ParticleSystem : public Component {
 public:
  ParticleSettings settings;

  void Play();
  void Stop(bool clear = false);
  void Clear();
  bool IsPlaying() const { return emitting_ || alive_ > 0; }
  bool IsEmitting() const { return emitting_; }
  size_t AliveCount() const { return alive_; }
  std::span<const Particle> Alive() const { return {particles_.data(), alive_}; }
  // Colour and size of a particle at its age.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  void OnCreate() override;
  void OnFirstFrame() override;
  void EveryFrame() override;

 private:
  void Emit(int count);
  float Random01();

  std::vector<Particle> particles_;
  size_t alive_ = 0;
  bool emitting_ = false;
  float elapsed_ = 0;
  float carry_ = 0;
  uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace engine
