// One registration function per endpoint group; the server calls them all. Handlers run on the
// connection's I/O thread: reads through state.Read; changes through state.Write, which queues them
// and answers the request once their commit is durable (never a write inside a read).
#pragma once

#include "services/backend/http/router.h"
#include "services/backend/http/service_state.h"
#include "services/backend/service_clock.h"

#include <string>

namespace backend::endpoints {

// GET /authenticate/me, GET /authenticate/refresh
void RegisterProfileEndpoints(http::Router& router, http::ServiceState& state);
// GET /health
void RegisterHealthEndpoint(http::Router& router, http::ServiceState& state);
// POST /game/join/<slug>
void RegisterJoinEndpoint(http::Router& router, http::ServiceState& state);
// POST /nft/list
void RegisterCollectibleEndpoints(http::Router& router, http::ServiceState& state);
// POST /game_item, GET /game_item/<id>, GET /game_item/buy/<id>
void RegisterGameItemEndpoints(http::Router& router, http::ServiceState& state);
// POST /leaderboards/<id>/scores, GET /leaderboards/<id>
void RegisterLeaderboardEndpoints(http::Router& router, http::ServiceState& state);
// POST /rooms/tickets (a player's ticket for the room service), POST /rooms/tickets/redeem
void RegisterRoomTicketEndpoints(http::Router& router, http::ServiceState& state);
// GET /media/(images|nonbg)/(nft|avatar|collection)/<id>.png, without authentication
void RegisterMediaEndpoints(http::Router& router, http::ServiceState& state);

// The health answer, written by hand because clients read the date at a fixed position: with a
// ten-digit timestamp the 19 date characters start at index 47.
std::string HealthAnswer(TimePoint now);

}  // namespace backend::endpoints
