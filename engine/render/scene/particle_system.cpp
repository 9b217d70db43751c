/*
 * Simulates particles in a pool whose first `alive_` slots are the live ones. Emission appends at
 * the end of that range, and ageing fills a dead slot from its end, so order is not kept. Each
 * frame ages and moves particles before emitting, so new ones first move on the next frame. Play
 * restarts the emission timers but leaves live particles in place.
 */
#include "engine/render/scene/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

void ParticleSystem::OnCreate() {
  particles_.resize(static_cast<size_t>(std::max(1, settings.maxParticles)));
  // Mixes in the object's handle so that systems do not all draw the same sequence.
  seed_ ^= GetHandle().index * 2654435761u;
}

void ParticleSystem::OnFirstFrame() {
  if (settings.playOnAwake) Play();
}

void ParticleSystem::Play() {
  if (particles_.size() != static_cast<size_t>(std::max(1, settings.maxParticles)))
    particles_.resize(static_cast<size_t>(std::max(1, settings.maxParticles)));
  emitting_ = true;
  elapsed_ = 0;
  carry_ = 0;
  Emit(settings.burst);
}

// Without `clear`, live particles go on moving until their lives run out.
void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() {
  alive_ = 0;
}

// An xorshift step; the low 24 bits fit a float exactly and give 0 to 1, both ends included.
float ParticleSystem::Random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Particles beyond the pool's size are dropped. Lives vary by a quarter either way: a lifetime of
// 0.6 gives 0.45 to 0.75 seconds.
void ParticleSystem::Emit(int count) {
  Vec3 origin = transform().Position();
  for (int i = 0; i < count && alive_ < particles_.size(); ++i) {
    float angle = Random01() * 2 * 3.14159265f;
    float speed = Lerp(settings.speedMin, settings.speedMax, Random01());
    Particle& p = particles_[alive_++];
    p.position = origin;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
    p.age = 0;
    p.life = settings.lifetime * Lerp(0.75f, 1.25f, Random01());
  }
}

void ParticleSystem::EveryFrame() {
  const TimeState& t = Time::State();
  float dt = settings.useUnscaledTime ? t.unscaledDeltaTime : t.frameDeltaTime;
  if (dt <= 0) return;
  // Age and move; dead particles swap with the last live one.
  for (size_t i = 0; i < alive_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      p = particles_[--alive_];
      // `i` stays put because the particle just moved into this slot has not been updated yet.
      continue;
    }
    p.velocity.y -= settings.gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (!emitting_) return;
  elapsed_ += dt;
  if (settings.ratePerSecond > 0) {
    // Keeps the fraction for later frames. At 30 per second and a 0.05 second frame, 1.5 emits one
    // and carries 0.5; the next frame reaches 2 and emits two.
    carry_ += settings.ratePerSecond * dt;
    int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (elapsed_ >= settings.duration) {
    if (settings.loop) {
      elapsed_ = 0;
      Emit(settings.burst);
    } else {
      emitting_ = false;
    }
  }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  float k = Clamp01(p.age / p.life);
  const Color& a = settings.colorStart;
  const Color& b = settings.colorEnd;
  return {Lerp(a.r, b.r, k), Lerp(a.g, b.g, k), Lerp(a.b, b.b, k), Lerp(a.a, b.a, k)};
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return Lerp(settings.sizeStart, settings.sizeEnd, Clamp01(p.age / p.life));
}

}  // namespace engine
