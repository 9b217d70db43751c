// Every key the game keeps in the device's preferences store, and the defaults that are not
// plain zeros. Code that reads or writes a preference names it through here, never by hand.
// Settings switches store their state under a per-switch key set in the scene, so those keys are
// not listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sdk/login/login_pref_keys.h"

namespace PrefKeys {

// Written by the login flow, which owns their names. The tokens are protected: only through the
// store's protected accessors, never logged.
inline constexpr std::string_view AccessToken = OrvikSDK::LoginPrefKeys::AccessToken;
inline constexpr std::string_view RefreshToken = OrvikSDK::LoginPrefKeys::RefreshToken;
inline constexpr std::string_view FirstJoin =
    OrvikSDK::LoginPrefKeys::FirstJoin;  // int: 1 after the first join

inline constexpr std::string_view Coin = "coin";                            // int: device-local coins
inline constexpr std::string_view TextCoinLastRound = "TextCoinLastRound";  // int: coins this round
inline constexpr std::string_view PreOVK = "preOVK";                        // float: device-local tokens
inline constexpr std::string_view StoreSkinPicked = "storeSkin_Picked";     // int: store card shown
inline constexpr std::string_view CurrentSkin = "currentSkin";              // int: skin sent to the rival
inline constexpr std::string_view HighScore = "highScore";                  // int: best multiplayer score
inline constexpr std::string_view ScoreResult = "scoreResult";              // int: last multiplayer score
inline constexpr std::string_view Score = "score";                          // int: last multiplayer score
inline constexpr std::string_view Music = "music";                          // int: 1 = music on
inline constexpr std::string_view Sound = "sound";                          // int: 1 = effects on
inline constexpr std::string_view PreviousScene = "previousScene";          // string: back from tutorial
inline constexpr std::string_view TutorialWasOpened = "tutorialWasOpened";  // int: 1 once opened
inline constexpr std::string_view DeviceType = "_deviceType";               // int: screen class 0..2

}  // namespace PrefKeys

namespace PrefDefaults {

inline constexpr std::int32_t Music = 1;
inline constexpr std::int32_t Sound = 1;
inline constexpr std::string_view PreviousScene = "MenuScene";

// The store opens on the first backend-owned card once the catalogue has them (7 or more skins).
constexpr std::int32_t StoreSkinPicked(std::size_t skinCount) {
  return skinCount < 7 ? 0 : 5;
}

}  // namespace PrefDefaults
