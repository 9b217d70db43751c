// Pictures are public, as on a content server: the game fetches them with a plain GET.
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/media/pictures.h"
#include "services/backend/storage/nft_store.h"
#include "services/backend/storage/user_store.h"

#include <charconv>

namespace backend::endpoints {
namespace {

std::optional<std::string> FindPicture(storage::Database& db, const std::string& variant,
                                       const std::string& kind, std::int64_t id) {
  const bool background_free = variant == "nonbg";
  if (kind == "nft") return storage::NftStore(db).Picture(id, background_free);
  if (kind == "avatar") {
    if (!storage::UserStore(db).Find(id)) return std::nullopt;
    return media::DrawAvatar(id);
  }
  if (!storage::NftStore(db).Collection(id)) return std::nullopt;
  // A collection logo is drawn like a player picture, from an id range no player reaches soon.
  return media::DrawAvatar(id + 1000);
}

}  // namespace

void RegisterMediaEndpoints(httplib::Server& server, http::ServiceState& state) {
  server.Get(R"(/media/(images|nonbg)/(nft|avatar|collection)/(\d{1,18})\.png)",
             [&state](const httplib::Request& request, httplib::Response& response) {
               const std::string id_text = request.matches[3];
               std::int64_t id = 0;
               std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
               const auto picture = state.WithDatabase([&](storage::Database& db) {
                 return FindPicture(db, request.matches[1], request.matches[2], id);
               });
               if (!picture) {
                 http::ReplyFailure(response, 404, "Picture not found");
                 return;
               }
               response.set_header("Cache-Control", "public, max-age=3600");
               response.set_content(*picture, "image/png");
             });
}

}  // namespace backend::endpoints
