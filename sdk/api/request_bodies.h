// The two request bodies, written by hand so that their text is exactly what the backend expects.
#pragma once

#include "sdk/records/join_game.h"
#include "sdk/records/list_request.h"

#include <string>

namespace OrvikSDK {

// {"coin":C,"config":J}: C in its short decimal form (-10, 0.5), J the config written compact.
std::string JoinBody(const ::JoinGame& join);

// {"pageNumber":P,"pageSize":S,"sortField":"F","sortOrder":"O","filter":J}; F and O go between the
// quotes as they are (they are the game's own words, never the player's).
std::string ListBody(const ::ListRequest& list);

}  // namespace OrvikSDK
