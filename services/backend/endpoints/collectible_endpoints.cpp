/*
 * Answers a list query over collectibles: authenticate the viewer, read the JSON body, turn it
 * into a query using the store's columns, then render each row for that viewer. All of it runs
 * inside one state.Read, because rendering a row needs the database too.
 */
#include "services/backend/answers/catalogue_answer.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/list_request.h"
#include "services/backend/storage/nft_store.h"

namespace backend::endpoints {

using http::Json;

void RegisterCollectibleEndpoints(http::Router& router, http::ServiceState& state) {
  router.Post("/nft/list", [&state](const http::Request& request, http::Response& response) {
    state.Read([&](storage::Database& db) {
      const auto viewer = http::Authenticate(request, response, state, db);
      if (!viewer) return;
      const auto body = http::ReadJsonObject(request, response);
      // ReadJsonObject has already written its refusal into response; ParseListRequest only
      // returns an error text, so that refusal is written here.
      if (!body) return;
      const auto parsed = http::ParseListRequest(*body, storage::NftStore::Columns());
      if (!parsed.query) {
        http::ReplyFailure(response, 400, parsed.error);
        return;
      }
      const auto page = storage::NftStore(db).List(*parsed.query);
      // Starts as an array so that a page without rows answers [] and not null.
      Json result = Json::array();
      for (const auto& nft : page.rows)
        result.push_back(answers::NftJson(db, nft, state.PublicBase(), viewer->id));
      http::ReplyJson(
          response, 200,
          Json{{"success", true}, {"message", ""}, {"total_count", page.total_count}, {"result", result}});
    });
  });
}

}  // namespace backend::endpoints
