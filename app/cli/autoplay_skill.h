// How the unattended player steers (--autoplay-skill): perfect never misses; human plays with a
// person's reaction time and sight (app/autoplay/steering.h).
#pragma once

#include <optional>
#include <string_view>

namespace app {

enum class AutoplaySkill { Perfect, Human };

inline constexpr const char* kAutoplaySkillNames[] = {"perfect", "human"};

inline std::optional<AutoplaySkill> ParseAutoplaySkill(std::string_view text) {
  if (text == "perfect") return AutoplaySkill::Perfect;
  if (text == "human") return AutoplaySkill::Human;
  return std::nullopt;
}

}  // namespace app
