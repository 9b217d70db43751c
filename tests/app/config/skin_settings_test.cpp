// The skin catalogue's fallback token from the deployment settings: only a token of JSON Web
// Token form is taken, and without the member there is none.
#include <gtest/gtest.h>

#include "app/config/skin_settings.h"
#include "game/store/skin_holder.h"

namespace {

TEST(SkinSettingsTest, RecognisesTheThreePartTokenForm) {
  const struct {
    const char* token;
    bool ok;
  } cases[] = {{"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJlLV8", true},
               {"a.b.c", true},
               {"a.b", false},
               {"a.b.c.d", false},
               {"a..c", false},
               {".b.c", false},
               {"a.b.", false},
               {"a.b.c=", false},
               {"a b.c.d", false},
               {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(app::LooksLikeJsonWebToken(c.token), c.ok) << c.token;
}

TEST(SkinSettingsTest, TheCatalogueTakesAWellFormedTokenAndNothingElse) {
  app::DeploymentSettings settings;
  app::ApplySkinSettings(settings);
  EXPECT_EQ(game::SkinHolder::DeploymentFallbackToken, "");
  settings.others["SkinsFallbackToken"] = "not a token";
  app::ApplySkinSettings(settings);
  EXPECT_EQ(game::SkinHolder::DeploymentFallbackToken, "");
  settings.others["SkinsFallbackToken"] = "aaa.bbb.ccc";
  app::ApplySkinSettings(settings);
  EXPECT_EQ(game::SkinHolder::DeploymentFallbackToken, "aaa.bbb.ccc");
  EXPECT_EQ(game::SkinHolder()._accessToken, "aaa.bbb.ccc");
  app::ApplySkinSettings(app::DeploymentSettings{});
  EXPECT_EQ(game::SkinHolder::DeploymentFallbackToken, "");
}

}  // namespace
