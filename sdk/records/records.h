// Every backend record in one include.
#pragma once

#include "sdk/records/envelopes.h"
#include "sdk/records/game_item.h"
#include "sdk/records/join_game.h"
#include "sdk/records/json.h"
#include "sdk/records/list_request.h"
#include "sdk/records/nft.h"
#include "sdk/records/record_text.h"
#include "sdk/records/room_ticket.h"
#include "sdk/records/time_response.h"
#include "sdk/records/user.h"
#include "sdk/records/user_login.h"
#include "sdk/records/user_response.h"
