// The skin catalogue: the five local skins, then one skin per collectible the player owns on the
// backend. One instance for the whole run (the first wins; it survives scene changes); on its
// first activation it asks the backend for the player's profile, then for the player's
// collectibles, and downloads each collectible's picture. Backend skins get consecutive ids in the
// list's order but join `skins` as their pictures arrive; GetSkins() puts them back in id order.
//
// Pictures come from an address in the backend's answer, so they are untrusted: a body above
// `maxPictureBytes`, a picture above `maxPictureSize` pixels on a side, or anything that does not
// decode as a PNG leaves that skin out (its id stays taken: the others do not shift).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/http/http_types.h"
#include "game/store/skin.h"
#include "sdk/records/envelopes.h"
#include "sdk/records/nft.h"
#include "sdk/records/user_response.h"

namespace engine {
class HttpClient;
}

namespace game {

// `id` wrapped into [0, count): how a stored skin id beyond the catalogue picks a skin.
int WrapSkinId(int id, int count);

// The collectibles request's filter for one player.
std::string SkinListFilter(int owner_id);
// A collectible's picture address: every "images" becomes "nonbg" (the background-free variant).
std::string SkinPictureAddress(std::string image);

// The local skins with their prices in backend coins; skin 0 is free and owned from the start.
std::vector<Skin> LocalSkins();

class SkinHolder : public engine::Component {
 public:
  static inline SkinHolder* Instance = nullptr;
  // The deployment's fallback token (empty when the deployment has none); new catalogues take it.
  static inline std::string DeploymentFallbackToken;

  std::vector<Skin> skins = LocalSkins();
  std::string _accessToken = DeploymentFallbackToken;  // used only when no "access_token" is stored
  int queue = 0;                                       // backend skins made from the current list
  std::vector<int> collectibleIds;                     // the backend ids of the listed collectibles

  std::size_t maxPictureBytes = 512 * 1024;
  int maxPictureSize = 1024;
  // Fetches a picture; empty: a plain GET through `httpClient` (or the shared client).
  using PictureFetch =
      std::function<void(const std::string& address, std::function<void(engine::HttpResult)>)>;
  PictureFetch fetchPicture;
  engine::HttpClient* httpClient = nullptr;

  // Sorts `skins` by id (in place) and returns them.
  std::vector<Skin>& GetSkins();
  void LoadStates();
  // The stored "access_token"; the fallback only when the key does not exist at all.
  std::string accessToken() const;

  // The steps of the start-up download (public so that the store's tests can feed answers).
  void OnProfile(const UserResponse& answer);
  void OnList(const ListResponse<NFT>& answer);
  void OnPicture(Skin skin, const engine::HttpResult& result);

  // The sprite key a backend skin's picture is kept under.
  static std::string BackendSpriteKey(int skin_id);

  void OnCreate() override;
  void OnActivate() override;
  void OnDestroy() override;

 private:
  void Fetch(const std::string& address, std::function<void(engine::HttpResult)> done);
  bool downloadStarted_ = false;
};

}  // namespace game
