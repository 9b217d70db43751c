// The preferences the login flow writes: the player's tokens (sealed by the store) and the mark
// of the first join. The game reads them through these names too.
#pragma once

#include <string_view>

#include "engine/prefs/protected_keys.h"

namespace OrvikSDK::LoginPrefKeys {

inline constexpr std::string_view AccessToken = engine::protected_keys::kAccessToken;
inline constexpr std::string_view RefreshToken = engine::protected_keys::kRefreshToken;
inline constexpr std::string_view FirstJoin = "firstJoin";  // int: 1 after the first join

}  // namespace OrvikSDK::LoginPrefKeys
