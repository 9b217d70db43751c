// Collectible, collection and game item records.
#pragma once

#include "services/backend/http/json_reply.h"
#include "services/backend/storage/game_item_store.h"
#include "services/backend/storage/nft_store.h"

#include <string_view>

namespace backend::answers {

using http::Json;

// The collectible's picture address contains the folder "images"; the same address with "nonbg"
// instead serves the background-free variant. Its owner is shown whole to viewer_id when that is the
// owner, and only by the public members to anyone else.
Json NftJson(storage::Database& db, const storage::NftRow& nft, std::string_view base,
             std::int64_t viewer_id);
Json CollectionJson(const storage::CollectionRow& collection, std::string_view base);
Json GameItemJson(const storage::GameItemRow& item);

}  // namespace backend::answers
