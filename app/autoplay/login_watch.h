// For unattended runs (--autoplay): when the game cannot log in (no launch link, or a link the
// backend refuses), the start screen would wait for a person to fetch the launcher, and the run
// would sit there until its seconds are up and end as if it had played. This watch ends the run at
// once instead, saying why on standard error, and the game exits with kExitCode.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/world.h"

namespace app {

class AutoplayLoginWatch {
 public:
  static constexpr int kExitCode = 3;

  // `hadLink`: the run was given a launch link (on the command line or standard input).
  AutoplayLoginWatch(engine::World& world, bool hadLink, std::FILE* err = stderr);
  ~AutoplayLoginWatch();
  AutoplayLoginWatch(const AutoplayLoginWatch&) = delete;
  AutoplayLoginWatch& operator=(const AutoplayLoginWatch&) = delete;

  bool Failed() const { return !why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  void Check();

  engine::World& world_;
  bool hadLink_;
  std::FILE* err_;
  std::string why_;
  engine::World::HookId hook_ = 0;
};

}  // namespace app
