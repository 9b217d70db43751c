// The round's view of the player's progress record: configuration entries, boosters and the
// backend coin balance. Everything goes through the game data manager; an empty answer means the
// manager refused the read (the cheat state) and the caller abandons what needed it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace game::round_data {

enum class Booster { Clone, Destroy };

std::optional<int> GetConfigInt(std::string_view key);  // an absent entry is created with 0
void SetConfigInt(std::string_view key, int value);
int BoosterAmount(Booster booster);  // an absent entry is created with 0
bool UpdateBooster(Booster booster, int delta);
// Asks the backend for the player's coin balance; `done` is called on the main thread, or never
// when the request fails.
void GetCoin(std::function<void(int)> done);
// Calls `onLoaded` whenever the server-backed data was (re)loaded; 0 is no subscription.
int SubscribeLoadedData(std::function<void()> onLoaded);
void UnsubscribeLoadedData(int id);

// The backend's id of the player whose data this is, as text ("" before it is known or detached).
std::string PlayerId();

// Detached (a round played again from its recording), every call above works on a scratch store
// of its own that starts empty: a replay never changes the player's data, asks the backend
// nothing and needs no login.
void SetDetached(bool detached);
bool Detached();

}  // namespace game::round_data
