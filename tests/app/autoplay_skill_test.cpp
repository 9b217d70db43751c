// --autoplay-skill and --autoplay-seed: the two skills, the defaults, and bad values refused.
#include <gtest/gtest.h>

#include <vector>

#include "app/cli/autoplay_skill.h"
#include "app/cli/options.h"

namespace app {
namespace {

// The arguments arrive as a copy, so inserting the program name here does not shift the list that
// the error test indexes afterwards.
ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "switchback");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(AutoplaySkill, ParsesTheTwoSkillsAndNothingElse) {
  EXPECT_EQ(ParseAutoplaySkill("perfect"), AutoplaySkill::Perfect);
  EXPECT_EQ(ParseAutoplaySkill("human"), AutoplaySkill::Human);
  EXPECT_EQ(ParseAutoplaySkill("Human"), std::nullopt);
  EXPECT_EQ(ParseAutoplaySkill(""), std::nullopt);
}

// Without --autoplay-seed the seed stays unset instead of becoming zero, so a caller can tell "no
// seed" from a chosen one.
TEST(AutoplaySkill, DefaultsToPerfectWithoutASeedAndTakesBoth) {
  ParseResult plain = Parse({"--autoplay"});
  ASSERT_TRUE(plain.options);
  EXPECT_EQ(plain.options->autoplaySkill, "perfect");
  EXPECT_FALSE(plain.options->autoplaySeed);
  ParseResult human = Parse({"--autoplay", "--autoplay-skill", "human", "--autoplay-seed", "42"});
  ASSERT_TRUE(human.options);
  EXPECT_EQ(human.options->autoplaySkill, "human");
  EXPECT_EQ(human.options->autoplaySeed, 42u);
}

TEST(AutoplaySkill, AnUnknownSkillASeedThatIsNoNumberOrEitherWithoutAutoplayIsAnError) {
  // The first three rows include --autoplay, leaving the bad value as the reason for refusal; the
  // last two have valid values and lack --autoplay. The flag under test comes first in each row
  // because the checks below read args[0].
  for (std::vector<const char*> args : {std::vector<const char*>{"--autoplay-skill", "expert", "--autoplay"},
                                        std::vector<const char*>{"--autoplay-seed", "abc", "--autoplay"},
                                        std::vector<const char*>{"--autoplay-seed", "-3", "--autoplay"},
                                        std::vector<const char*>{"--autoplay-skill", "human"},
                                        std::vector<const char*>{"--autoplay-seed", "3"}}) {
    ParseResult r = Parse(args);
    EXPECT_FALSE(r.options) << args[0] << ' ' << args[1];
    EXPECT_NE(r.exitCode, 0);
    // Adding 2 skips the leading dashes: "--autoplay-skill" is searched for as "autoplay-skill".
    EXPECT_NE(r.output.find(args[0] + 2), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace app
