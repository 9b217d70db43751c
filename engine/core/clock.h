// Where real time comes from. The loop reads the clock once per frame; tests and `--fast` runs use
// a VirtualClock so seconds of play pass in microseconds.
#pragma once

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds since an arbitrary origin.
  virtual double Now() const = 0;
  // True when the loop may advance the clock itself (virtual time) instead of waiting for it.
  virtual bool IsVirtual() const { return false; }
  virtual void Advance(double /*seconds*/) {}
};

class RealClock final : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
  }

 private:
  std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  bool IsVirtual() const override { return true; }
  void Advance(double seconds) override { now_ += seconds; }

 private:
  double now_ = 0;
};

}  // namespace engine
