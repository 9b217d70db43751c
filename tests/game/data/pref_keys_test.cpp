/*
 * Pins the names under which preferences and configuration entries are stored, and the rules that
 * go with them. Names used in two places are compared with each other, and the others are spelled
 * out once as text, so renaming a constant's value fails here before stored data becomes
 * unreachable. Further tests fix which entries are kept in protected form, which card the store
 * opens on, and when the audio settings get their first values. Only the audio test writes
 * preferences, into a separate store for each row.
 */
#include "game/data/pref_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/prefs/prefs.h"
#include "game/data/audio_prefs.h"
#include "game/data/game_config_keys.h"
#include "sdk/login/login_pref_keys.h"

namespace {

using engine::Prefs;
using engine::PrefsStore;

// Names another part of the program also reads are checked against that peer, not re-typed: the
// login flow writes the tokens and the first-join mark, the store seals the tokens, the energy
// clock and the multiplayer score read their entries under the configuration's names.
TEST(PrefKeys, SharedNamesAreThePeersOwn) {
  // Compares the constants and not a typed text, so that changing one side alone fails. The text
  // itself is pinned in the next test.
  EXPECT_EQ(PrefKeys::AccessToken, OrvikSDK::LoginPrefKeys::AccessToken);
  EXPECT_EQ(PrefKeys::RefreshToken, OrvikSDK::LoginPrefKeys::RefreshToken);
  EXPECT_EQ(PrefKeys::FirstJoin, OrvikSDK::LoginPrefKeys::FirstJoin);
  EXPECT_EQ(GameConfigKeys::CurrentEnergy, ConfigKeys::CurrentEnergy());
  EXPECT_EQ(GameConfigKeys::NextEnergyClaimTime, ConfigKeys::NextEnergyClaimTime());
  EXPECT_EQ(GameConfigKeys::LastEnergyClaimTime, ConfigKeys::LastEnergyClaimTime());
  // This ties the preference to the configuration key of the same name. The preference is missing
  // from the table below, where the text "score" is pinned through the configuration's side.
  EXPECT_EQ(PrefKeys::Score, ConfigKeys::Score());
}

// The rest are shared with data stored by earlier installs and on the backend, which has no copy
// of them in this program: each is pinned here once, letter by letter.
TEST(PrefKeys, StoredNamesAreTheStoredOnes) {
  // Upper and lower case count: "highScore" is the preference and "HighScore" the configuration
  // entry, and both are needed. Correcting a spelling here and in the constant would leave the
  // values stored under the old name unread.
  const std::pair<std::string_view, const char*> keys[] = {
      {OrvikSDK::LoginPrefKeys::AccessToken, "access_token"},
      {OrvikSDK::LoginPrefKeys::RefreshToken, "refresh_token"},
      {OrvikSDK::LoginPrefKeys::FirstJoin, "firstJoin"},
      {PrefKeys::Coin, "coin"},
      {PrefKeys::TextCoinLastRound, "TextCoinLastRound"},
      {PrefKeys::PreOVK, "preOVK"},
      {PrefKeys::StoreSkinPicked, "storeSkin_Picked"},
      {PrefKeys::CurrentSkin, "currentSkin"},
      {PrefKeys::HighScore, "highScore"},
      {PrefKeys::ScoreResult, "scoreResult"},
      {PrefKeys::Music, "music"},
      {PrefKeys::Sound, "sound"},
      {PrefKeys::PreviousScene, "previousScene"},
      {PrefKeys::TutorialWasOpened, "tutorialWasOpened"},
      {PrefKeys::DeviceType, "_deviceType"},
      {GameConfigKeys::CollectedEXP, "CollectedEXP"},
      {GameConfigKeys::CollectedCoin, "CollectedCoin"},
      {GameConfigKeys::CollectableCoinAmount, "CollectableCoinAmount"},
      {GameConfigKeys::CurrentScore, "CurrentScore"},
      {GameConfigKeys::HighScore, "HighScore"},
      {GameConfigKeys::FirstEntry, "FirstEntry"},
      {GameConfigKeys::RewardsTakenOnGO, "RewardsTakenOnGO"},
      {GameConfigKeys::CurrentLives, "CurrentLives"},
      {GameConfigKeys::MaxLives, "MaxLives"},
      {GameConfigKeys::NextLiveTime, "NextLiveTime"},
      {GameConfigKeys::LastLiveTime, "LastLiveTime"},
      {GameConfigKeys::PreviousDay, "PreviousDay"},
      {ServerDataKeys::PlayerData, "PlayerData"},
      {ConfigKeys::CurrentEnergy(), "currentEnergy"},
      {ConfigKeys::NextEnergyClaimTime(), "nextEnergyClaimTime"},
      {ConfigKeys::LastEnergyClaimTime(), "lastEnergyClaimTime"},
      {ConfigKeys::RoundsPlayed(), "roundsPlayed"},
      {ConfigKeys::MaxScore(), "maxScore"},
      {ConfigKeys::TotalScore(), "totalScore"},
      {ConfigKeys::Score(), "score"},
      {ConfigKeys::CurrentRound(), "currentRound"},
      {ConfigKeys::LastCourtId(), "lastCourtId"},
  };
  std::set<std::string_view> seen;
  for (const auto& [key, expected] : keys) {
    EXPECT_EQ(key, expected);
    // insert reports false for a text already in the set, so two constants that share one stored
    // name are caught, as well as a row entered twice.
    EXPECT_TRUE(seen.insert(key).second) << key << " is pinned twice";
  }
}

// Exactly the two token entries are kept in the protected form.
TEST(PrefKeys, OnlyTheTokensAreProtected) {
  // Listed by hand: a new preference is checked only once it is added here.
  const std::string_view plain[] = {PrefKeys::FirstJoin,
                                    PrefKeys::Coin,
                                    PrefKeys::TextCoinLastRound,
                                    PrefKeys::PreOVK,
                                    PrefKeys::StoreSkinPicked,
                                    PrefKeys::CurrentSkin,
                                    PrefKeys::HighScore,
                                    PrefKeys::ScoreResult,
                                    PrefKeys::Score,
                                    PrefKeys::Music,
                                    PrefKeys::Sound,
                                    PrefKeys::PreviousScene,
                                    PrefKeys::TutorialWasOpened,
                                    PrefKeys::DeviceType};
  for (std::string_view key : plain)
    EXPECT_FALSE(PrefsStore::IsProtectedKey(key)) << key;
  // The complete list is compared too, which catches a protected key that the list above does not
  // name. Both sides are sets, so the order does not matter.
  const auto sealed = PrefsStore::ProtectedKeys();
  EXPECT_EQ(std::set<std::string_view>(sealed.begin(), sealed.end()),
            (std::set<std::string_view>{PrefKeys::AccessToken, PrefKeys::RefreshToken}));
}

TEST(PrefDefaults, TheStoreOpensOnCardFiveOnlyWithSevenOrMoreSkins) {
  // The limit lies between 6 and 7 skins: 6 still gives card 0, 7 gives card 5, and more skins do
  // not move it further.
  const std::pair<std::size_t, std::int32_t> cases[] = {{0, 0}, {5, 0}, {6, 0}, {7, 5}, {12, 5}};
  for (const auto& [skins, card] : cases)
    EXPECT_EQ(PrefDefaults::StoreSkinPicked(skins), card) << skins;
}

// The two audio entries before and after seeding. An empty optional means that no entry exists,
// which differs from a stored 0.
struct SeedCase {
  const char* name;
  std::optional<std::int32_t> music, sound;  // before seeding; empty: missing
  std::optional<std::int32_t> musicAfter, soundAfter;
};

TEST(SeedAudioPrefs, SeedsBothOnlyWhenMusicWasNeverStored) {
  // Only the music entry decides. If it exists, nothing is touched, so in the third row the sound
  // stays missing. If it is missing, both are set to 1, which in the last row replaces a stored
  // sound of 0.
  const SeedCase cases[] = {
      {"fresh install", {}, {}, 1, 1},
      {"music turned off", 0, 1, 0, 1},
      {"sound missing but music set", 0, {}, 0, {}},
      {"sound set, music missing", {}, 0, 1, 1},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each row, so that entries from the row before do not count as already
    // stored. Prefs has to be pointed at it before the first SetInt.
    PrefsStore store;
    Prefs::Use(&store);
    if (c.music) Prefs::SetInt(PrefKeys::Music, *c.music);
    if (c.sound) Prefs::SetInt(PrefKeys::Sound, *c.sound);
    SeedAudioPrefs();
    // Presence is checked apart from the value, since GetInt answers with its default for a
    // missing entry. The default -1 is used because a seeded or stored value here is 0 or 1.
    EXPECT_EQ(Prefs::HasKey(PrefKeys::Music), c.musicAfter.has_value());
    EXPECT_EQ(Prefs::HasKey(PrefKeys::Sound), c.soundAfter.has_value());
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Music, -1), c.musicAfter.value_or(-1));
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Sound, -1), c.soundAfter.value_or(-1));
  }
}

}  // namespace
