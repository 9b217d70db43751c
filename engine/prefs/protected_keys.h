// The names of the secrets the store keeps sealed: the player's login tokens. They are the
// store's to name, because the store refuses them on the plain accessors; the login flow and the
// game read them from here.
#pragma once

#include <array>
#include <string_view>

namespace engine::protected_keys {

inline constexpr std::string_view kAccessToken = "access_token";    // bearer token of the player
inline constexpr std::string_view kRefreshToken = "refresh_token";  // refresh token of the player

inline constexpr std::array<std::string_view, 2> kAll = {kAccessToken, kRefreshToken};

}  // namespace engine::protected_keys
