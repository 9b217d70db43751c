/*
 * Builds the skin catalogue through a chain of callbacks: activation asks for the profile, the
 * profile's user id goes into the list request, the list hands out ids and starts one fetch per
 * collectible, and a skin is appended once its picture decodes. The callbacks hold a Ref and do
 * nothing when the component is gone by then. Skins are appended in order of arrival, so code that
 * needs id order must go through GetSkins.
 */
#include "game/store/skin_holder.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "engine/render/art/runtime_pictures.h"
#include "engine/render/gfx/png_decode.h"
#include "game/content/art/art_keys.h"
#include "game/data/pref_keys.h"
#include "game/store/access_tok.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/list_request.h"

namespace game {

namespace {

// Prices of the local skins in backend coins, by id. A new local player starts with 250 coins:
// enough for every skin, not for every skin and a continue.
constexpr int kLocalSkinPrices[art::keys::kSkinCount] = {0, 25, 50, 75, 100};

}  // namespace

int WrapSkinId(int id, int count) {
  // A count of 0 would make the % below undefined, so the answer is 0; a caller must still check
  // for an empty list before indexing with it.
  if (count <= 0) return 0;
  return ((id % count) + count) % count;
}

std::string SkinListFilter(int owner_id) {
  return R"({"is_listed":0,"collection_id":1,"owner_id":)" + std::to_string(owner_id) + "}";
}

std::string SkinPictureAddress(std::string image) {
  static constexpr std::string_view kFrom = "images";
  static constexpr std::string_view kTo = "nonbg";
  // The search resumes behind the inserted text: in "images/images/a.png" the hit at 0 is
  // replaced, and the next search, from 5, finds the second one at 6.
  for (std::size_t at = image.find(kFrom); at != std::string::npos; at = image.find(kFrom, at + kTo.size()))
    image.replace(at, kFrom.size(), kTo);
  return image;
}

std::vector<Skin> LocalSkins() {
  std::vector<Skin> local;
  for (int id = 0; id < art::keys::kSkinCount; ++id)
    local.push_back({id, id == 0, kLocalSkinPrices[id], std::string(art::keys::Character(id, 0))});
  return local;
}

std::string SkinHolder::BackendSpriteKey(int skin_id) {
  return "backend_skin_" + std::to_string(skin_id);
}

std::vector<Skin>& SkinHolder::GetSkins() {
  // Each call sorts again, because pictures may have arrived since the last one. Entries move, so
  // a reference taken earlier can name a different skin afterwards.
  std::stable_sort(skins.begin(), skins.end(), [](const Skin& a, const Skin& b) { return a.id < b.id; });
  return skins;
}

void SkinHolder::LoadStates() {
  for (Skin& skin : skins)
    skin.LoadState();
}

std::string SkinHolder::accessToken() const {
  // An empty stored token is still the player's (it is sent as it is); only a missing key falls
  // back to the deployment's token.
  if (engine::Prefs::HasProtected(PrefKeys::AccessToken))
    return engine::Prefs::GetProtectedString(PrefKeys::AccessToken);
  return _accessToken;
}

void SkinHolder::OnCreate() {
  if (Instance && Instance != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  Instance = this;
  // Only an object without a parent is asked to survive scene changes.
  if (Object().transform.Parent() == nullptr) GetWorld().KeepAcrossScenes(Object());
}

void SkinHolder::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SkinHolder::OnActivate() {
  // A duplicate turned away in OnCreate must not start a download, and the flag keeps a later
  // activation from repeating it.
  if (Instance != this || downloadStarted_) return;
  downloadStarted_ = true;
  engine::Ref<SkinHolder> self(this);
  OrvikSDK::ApiConnection::GetMe<UserResponse>(accessToken(), [self](UserResponse answer) {
    if (SkinHolder* holder = self.Get()) holder->OnProfile(answer);
  });
}

void SkinHolder::OnProfile(const UserResponse& answer) {
  engine::log::Warning("User Response Success In Skin Holder!");
  if (!answer.success || !answer.user) return;
  // The id offset starts over for the list requested next.
  queue = 0;
  const ListRequest request(1, 1000, "id", "desc", SkinListFilter(answer.user->id));
  engine::Ref<SkinHolder> self(this);
  OrvikSDK::ApiConnection::ListNFTs<ListResponse<NFT>>(request, accessToken(),
                                                       [self](ListResponse<NFT> list) {
                                                         if (SkinHolder* holder = self.Get())
                                                           holder->OnList(list);
                                                       });
}

void SkinHolder::OnList(const ListResponse<NFT>& answer) {
  engine::log::Warning("NFT Response Success In Skin Holder! Total Skin Count Is: {}", answer.total_count);
  if (!answer.success) return;
  // Ids are given now, in the list's order; the pictures join the catalogue as they arrive.
  const int first = static_cast<int>(skins.size());
  for (const NFT& nft : answer.result) {
    collectibleIds.push_back(nft.id);
    // The id is kept in collectibleIds in either case; AccessTok receives it only if it exists and
    // has started.
    if (AccessTok::Instance && AccessTok::Instance->HasStarted()) AccessTok::Instance->CollectionIDs(nft.id);
    // With the 5 local skins present, three collectibles get ids 5, 6 and 7 whichever picture
    // comes first. The starting size is read before the loop, so a fetch that answers at once
    // cannot shift the later ids. The sprite key stays empty until OnPicture sets it.
    Skin skin{queue + first, true, 0, {}};
    engine::Ref<SkinHolder> self(this);
    Fetch(SkinPictureAddress(nft.image), [self, skin](engine::HttpResult result) {
      if (SkinHolder* holder = self.Get()) holder->OnPicture(skin, result);
    });
    ++queue;
  }
  engine::log::Warning("NFT Response Callback!");
}

void SkinHolder::OnPicture(Skin skin, const engine::HttpResult& result) {
  // A request can be answered and still carry an error status, so a status from 200 to 299 is
  // required as well.
  if (result.outcome != engine::HttpOutcome::Answered || result.status < 200 || result.status > 299) {
    engine::log::Warning("skins: the picture of skin {} did not arrive ({} {})", skin.id,
                         engine::HttpOutcomeName(result.outcome), result.status);
    return;
  }
  // The body is measured before decoding, so an oversized one costs no decoding work.
  if (result.body.size() > maxPictureBytes) {
    engine::log::Warning("skins: the picture of skin {} is {} bytes, more than {}; left out", skin.id,
                         result.body.size(), maxPictureBytes);
    return;
  }
  std::string reason;
  std::optional<engine::Bitmap> picture =
      engine::DecodePng(std::as_bytes(std::span(result.body.data(), result.body.size())),
                        {maxPictureSize, maxPictureSize}, reason);
  if (!picture) {
    engine::log::Warning("skins: the picture of skin {} is left out: {}", skin.id, reason);
    return;
  }
  skin.sprite = BackendSpriteKey(skin.id);
  // The picture is registered before the skin joins the list, so a reader of `skins` never meets a
  // backend key without its picture having been added.
  engine::art::RuntimePictures::Add(skin.sprite, std::move(*picture));
  skins.push_back(std::move(skin));
}

void SkinHolder::Fetch(const std::string& address, std::function<void(engine::HttpResult)> done) {
  // A set hook replaces the HTTP client altogether; it has to call `done`, or the skin never joins
  // the catalogue.
  if (fetchPicture) {
    fetchPicture(address, std::move(done));
    return;
  }
  engine::HttpRequest request;
  request.url = address;
  engine::HttpClient& client = httpClient ? *httpClient : engine::HttpClient::Shared();
  client.Send(std::move(request), std::move(done));
}

}  // namespace game
