// What the unattended player does (--autoplay-mode): play single-player rounds, visit the store
// first and then play rounds, or play two-player rounds.
#pragma once

#include <optional>
#include <string_view>

namespace app {

enum class AutoplayMode { Single, Store, TwoPlayers };

inline constexpr const char* kAutoplayModeNames[] = {"single", "store", "two-players"};

std::optional<AutoplayMode> ParseAutoplayMode(std::string_view text);

}  // namespace app
