// Pictures are public, as on a content server: the game fetches them with a plain GET. They are kept
// in the picture cache once drawn or read; drawing happens outside every lock.
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/byte_range.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/media/pictures.h"
#include "services/backend/storage/nft_store.h"
#include "services/backend/storage/user_store.h"

#include <charconv>

namespace backend::endpoints {
namespace {

// The picture's bytes, or nothing when what it shows does not exist (nothing is cached then).
std::optional<std::string> LoadPicture(http::ServiceState& state, const std::string& variant,
                                       const std::string& kind, std::int64_t id) {
  const bool background_free = variant == "nonbg";
  if (kind == "nft") {
    return state.Read(
        [&](storage::Database& db) { return storage::NftStore(db).Picture(id, background_free); });
  }
  if (kind == "avatar") {
    if (!state.Read([&](storage::Database& db) { return storage::UserStore(db).Exists(id); }))
      return std::nullopt;
    return media::DrawAvatar(id);
  }
  if (!state.Read([&](storage::Database& db) { return storage::NftStore(db).Collection(id).has_value(); }))
    return std::nullopt;
  // A collection logo is drawn like a player picture, from an id range no player reaches soon.
  return media::DrawAvatar(id + 1000);
}

}  // namespace

void RegisterMediaEndpoints(http::Router& router, http::ServiceState& state) {
  router.Get(R"(/media/(images|nonbg)/(nft|avatar|collection)/(\d{1,18})\.png)",
             [&state](const http::Request& request, http::Response& response) {
               const std::string& id_text = request.matches[3];
               std::int64_t id = 0;
               std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
               const std::string key = request.matches[1] + "/" + request.matches[2] + "/" + id_text;
               auto picture = state.Pictures().Find(key);
               if (!picture) {
                 auto loaded = LoadPicture(state, request.matches[1], request.matches[2], id);
                 if (!loaded) {
                   http::ReplyFailure(response, 404, "Picture not found");
                   return;
                 }
                 picture = state.Pictures().Keep(key, std::move(*loaded));
               }
               response.set_header("Cache-Control", "public, max-age=3600");
               response.set_header("Accept-Ranges", "bytes");
               const auto range = http::DecideRange(request.get_header_value("Range"), picture->size());
               if (range.status == 416) {
                 response.set_header("Content-Range", "bytes */" + std::to_string(picture->size()));
                 http::ReplyFailure(response, 416, "Range not satisfiable");
                 return;
               }
               if (range.status == 206) {
                 response.status = 206;
                 response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                          std::to_string(range.last) + "/" +
                                                          std::to_string(picture->size()));
                 response.set_content(picture->substr(range.first, range.last - range.first + 1),
                                      "image/png");
                 return;
               }
               response.set_content(*picture, "image/png");
             });
}

}  // namespace backend::endpoints
