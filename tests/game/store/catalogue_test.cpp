// The skin catalogue: local skins, backend skins from a list answer and their pictures (untrusted),
// the wrap-around of stored ids, the selection and the token it asks with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "engine/render/art/runtime_pictures.h"
#include "engine/render/scene/sprite_catalog.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/content/art/art_keys.h"
#include "game/data/cheat_controller.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/store/access_tok.h"
#include "game/store/player_skin_loader.h"
#include "game/store/skin_holder.h"
#include "sdk/api/api_connection.h"
#include "skin_pictures.h"

namespace {

using game::Skin;
using game::SkinHolder;

// Feeds list answers and picture downloads by hand into a SkinHolder and checks the catalogue that
// comes out, then how a player's renderers and a debug panel use it. The fixture replaces
// fetchPicture with a function that stores the address and callback in fetches_, so a test decides
// when, in what order and with what answer a download ends. List passes collectibles to OnList,
// which assigns ids after the five local skins, and a skin joins once its callback receives a
// usable picture. The derived fixtures build their component while inactive and switch it on last,
// so selections, skins and tokens are put in place beforehand.
NFT Collectible(int id, std::string image) {
  NFT nft;
  nft.id = id;
  nft.image = std::move(image);
  return nft;
}

// The outcome stays Answered whatever the status, so a 404 made here is a completed exchange. A
// transport failure is a different outcome and has to be built separately.
engine::HttpResult Answer(std::string body, int status = 200) {
  engine::HttpResult result;
  result.outcome = engine::HttpOutcome::Answered;
  result.status = status;
  result.body = std::move(body);
  return result;
}

class CatalogueTest : public ::testing::Test {
 protected:
  CatalogueTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    // The runtime pictures are static, so they are cleared at both ends of a test; otherwise
    // pictures from one test would count in the next.
    engine::art::RuntimePictures::Clear();
    CheatController::IsCheating = false;
    // The catalogue's own requests go to a client nobody polls; the tests feed the answers.
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    world_.Scenes().Register("Test", [](engine::World&) {});
    world_.LoadSceneNow("Test");
    data_ = GameDataManager::Instance();
    holder_ = &world_.CreateObject("SkinHolder").AddComponent<SkinHolder>();
    // Set before List is used, so no picture request leaves the test. The callback is moved into
    // fetches_ and runs when a test calls it.
    holder_->fetchPicture = [this](const std::string& address, std::function<void(engine::HttpResult)> done) {
      fetches_.push_back({address, std::move(done)});
    };
    // Lets the holder start. This leaves its profile request in flight on http_, which the test of
    // failed answers counts.
    world_.RunFrames(1);
  }
  ~CatalogueTest() override {
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::BaseURL.clear();
    engine::art::RuntimePictures::Clear();
  }

  // Reads through GetSkins, which gives id order; holder_->skins can still be in the order the
  // pictures arrived.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (const Skin& skin : holder_->GetSkins())
      ids.push_back(skin.id);
    return ids;
  }
  // Success has to be set explicitly, because a default response counts as refused and its entries
  // are ignored.
  void List(std::vector<NFT> collectibles) {
    ListResponse<NFT> answer;
    answer.success = true;
    answer.total_count = static_cast<int>(collectibles.size());
    answer.result = std::move(collectibles);
    holder_->OnList(answer);
  }

  struct Fetch {
    std::string address;
    std::function<void(engine::HttpResult)> done;
  };

  engine::HttpClient http_;
  engine::VirtualClock clock_;
  engine::World world_;
  GameDataManager* data_ = nullptr;
  SkinHolder* holder_ = nullptr;
  // Declared after world_, so the stored callbacks are destroyed before the holder they report to.
  std::vector<Fetch> fetches_;
};

TEST_F(CatalogueTest, FiveLocalSkinsWithOnlyTheFirstOwnedAndFree) {
  holder_->LoadStates();
  ASSERT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4}));
  const std::vector<Skin>& skins = holder_->GetSkins();
  EXPECT_TRUE(skins[0].isAvailable);
  EXPECT_EQ(skins[0].price, 0);
  // Starts at 1 because each price is compared with the one before it: prices must rise strictly
  // with the id.
  for (int id = 1; id < 5; ++id) {
    EXPECT_FALSE(skins[id].isAvailable) << id;
    EXPECT_GT(skins[id].price, skins[id - 1].price) << id;
    EXPECT_EQ(skins[id].sprite, game::art::keys::Character(id, 0));
  }
  data_->AddSkin(3);
  // States are loaded again so that isAvailable follows the ownership just added to the game data.
  holder_->LoadStates();
  EXPECT_TRUE(holder_->GetSkins()[3].isAvailable);
}

TEST_F(CatalogueTest, BackendSkinsTakeIdsInListOrderAndJoinInArrivalOrder) {
  // The collectible ids fall while the positions rise, which separates the two: 30, 20 and 10
  // become skins 5, 6 and 7 by position.
  List({Collectible(30, "http://127.0.0.1:1/media/images/nft/30.png"),
        Collectible(20, "http://127.0.0.1:1/media/images/nft/20.png"),
        Collectible(10, "http://127.0.0.1:1/media/images/nft/10.png")});
  ASSERT_EQ(fetches_.size(), 3u);
  EXPECT_EQ(fetches_[0].address, "http://127.0.0.1:1/media/nonbg/nft/30.png");
  EXPECT_EQ(holder_->queue, 3);
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4}));  // nothing joins before its picture

  // Pictures of three sizes, arriving last first.
  fetches_[2].done(Answer(store_test::PngBytes(14, 14)));
  fetches_[0].done(Answer(store_test::PngBytes(10, 10)));
  // The third entry's picture came first and the first entry's second, so the newest skin at the
  // back is 5, behind 7.
  EXPECT_EQ(holder_->skins.back().id, 5);
  fetches_[1].done(Answer(store_test::PngBytes(12, 12)));
  EXPECT_EQ(holder_->skins[5].id, 7);  // in arrival order until sorted
  ASSERT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Indexed by id - 5. The first request was answered with 10 pixels and has id 5, the second with
  // 12 and the third with 14, so a picture stays with its own skin whatever the arrival order.
  const int sizes[] = {10, 12, 14};
  for (int id = 5; id < 8; ++id) {
    const Skin& skin = holder_->GetSkins()[static_cast<std::size_t>(id)];
    EXPECT_TRUE(skin.isAvailable);
    EXPECT_EQ(skin.price, 0);
    EXPECT_EQ(skin.sprite, SkinHolder::BackendSpriteKey(id));
    const engine::SpriteInfo* info = engine::Sprites::Find(skin.sprite);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pixelSize.x, static_cast<float>(sizes[id - 5]));
  }
  EXPECT_EQ(holder_->collectibleIds, (std::vector<int>{30, 20, 10}));
  EXPECT_EQ(engine::art::RuntimePictures::TakePending().size(), 3u);
}

TEST_F(CatalogueTest, APictureThatCannotBeUsedLeavesItsSkinOutWithoutShiftingTheOthers) {
  // Small caps keep the oversized cases cheap: a body of 5000 bytes exceeds 4096, and a width of
  // 65 exceeds 64 by one pixel.
  holder_->maxPictureBytes = 4096;
  holder_->maxPictureSize = 64;
  std::string truncated = store_test::PngBytes(16, 16);
  // A PNG's signature and header chunk take 33 bytes, so 40 bytes still carry a complete header
  // and valid dimensions, and the cut falls in the chunk that follows.
  truncated.resize(40);
  // A header that claims a huge picture: refused before anything is inflated.
  std::string claimsHuge = store_test::PngBytes(16, 16);
  // PNG stores the width at bytes 16 to 19 and the height at 20 to 23, highest byte first. Turning
  // 00 00 00 10 into 00 01 00 10 raises 16 to 65552 in both directions.
  for (int at : {16, 20}) {
    claimsHuge[static_cast<std::size_t>(at)] = 0;
    claimsHuge[static_cast<std::size_t>(at) + 1] = 1;  // 65536 + the rest
  }
  engine::HttpResult transport;
  transport.outcome = engine::HttpOutcome::Error;
  const struct {
    const char* what;
    engine::HttpResult result;
  } cases[] = {
      {"a picture larger than the size cap", Answer(store_test::PngBytes(65, 8))},
      {"a header claiming a huge picture", Answer(claimsHuge)},
      {"a body larger than the byte cap", Answer(std::string(5000, 'x'))},
      {"not a PNG", Answer("<html>not found</html>")},
      {"a truncated PNG", Answer(truncated)},
      {"an error status", Answer(store_test::PngBytes(16, 16), 404)},
      {"a transport failure", transport},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to five skins and an empty queue, so the ids of this case's list begin at 5 again.
    holder_->skins = game::LocalSkins();
    holder_->queue = 0;
    fetches_.clear();
    List({Collectible(3, "http://127.0.0.1:1/media/images/nft/3.png"),
          Collectible(2, "http://127.0.0.1:1/media/images/nft/2.png"),
          Collectible(1, "http://127.0.0.1:1/media/images/nft/1.png")});
    ASSERT_EQ(fetches_.size(), 3u);
    fetches_[0].done(Answer(store_test::PngBytes(16, 16)));
    // The unusable result goes to the middle entry, between two good ones. Its id 6 stays unused,
    // and the last skin keeps 7 instead of moving up.
    fetches_[1].done(c.result);
    // Exactly 64 by 64 is accepted, so the size cap is inclusive.
    fetches_[2].done(Answer(store_test::PngBytes(64, 64)));
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7}));
  }
}

TEST_F(CatalogueTest, AFailedProfileOrListLeavesTheFiveLocalSkins) {
  UserResponse noProfile;  // what a transport failure hands over
  holder_->OnProfile(noProfile);
  // The second way to fail: the request succeeded, but the answer carries no user whose skins
  // could be listed.
  UserResponse noUser;
  noUser.success = true;
  holder_->OnProfile(noUser);
  EXPECT_EQ(http_.InFlight(), 1u);  // only the start-up profile request: no list was asked for
  ListResponse<NFT> refused;
  // The entry is well formed, yet the response keeps its default of no success, so no picture may
  // be asked for.
  refused.result.push_back(Collectible(9, "http://127.0.0.1:1/media/images/nft/9.png"));
  holder_->OnList(refused);
  EXPECT_TRUE(fetches_.empty());
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Replacement works on substrings, not on path segments: "imagesimages.png" becomes
// "nonbgnonbg.png". An address without the word, or an empty one, comes back unchanged.
TEST(SkinAddressTest, EveryImagesBecomesNonbg) {
  const struct {
    const char* image;
    const char* picture;
  } cases[] = {
      {"https://cdn.example/images/nft/1.png", "https://cdn.example/nonbg/nft/1.png"},
      {"https://cdn.example/images/nft/images/1.png", "https://cdn.example/nonbg/nft/nonbg/1.png"},
      {"https://cdn.example/imagesimages.png", "https://cdn.example/nonbgnonbg.png"},
      {"https://cdn.example/pictures/1.png", "https://cdn.example/pictures/1.png"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(game::SkinPictureAddress(c.image), c.picture) << c.image;
}

TEST(SkinListFilterTest, AsksForThePlayersUnlistedSkinsOfTheFirstCollection) {
  // Compared as text, so the order of the keys and the lack of spaces are part of what is checked.
  EXPECT_EQ(game::SkinListFilter(42), R"({"is_listed":0,"collection_id":1,"owner_id":42})");
}

TEST(WrapSkinIdTest, WrapsIntoTheCatalogue) {
  const struct {
    int id, count, wrapped;
  } cases[] = {{0, 5, 0}, {4, 5, 4}, {5, 5, 0}, {6, 5, 1}, {13, 8, 5}, {-1, 5, 4}, {3, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(game::WrapSkinId(c.id, c.count), c.wrapped) << c.id << " of " << c.count;
}

TEST_F(CatalogueTest, IsSelectedComparesTheSelectionWrappedIntoTheCatalogue) {
  const std::vector<Skin>& skins = holder_->GetSkins();
  EXPECT_TRUE(skins[0].IsSelected());
  EXPECT_FALSE(skins[1].IsSelected());
  data_->UpdateSkin(5);  // an id of the catalogue's size (a backend skin not here this run)
  // The stored id stays 5; wrapping happens in the comparison. 5 of 5 selects skin 0, and 7 of 5
  // below selects skin 2, without the player's choice being rewritten.
  ASSERT_EQ(data_->GetCurrentSkinID(), 5);
  EXPECT_TRUE(skins[0].IsSelected());
  data_->UpdateSkin(7);
  EXPECT_TRUE(skins[2].IsSelected());
}

TEST_F(CatalogueTest, TheStoredTokenIsUsedEvenWhenEmptyAndTheFallbackOnlyWithoutOne) {
  holder_->_accessToken = "fallback.token.value";
  EXPECT_EQ(holder_->accessToken(), "fallback.token.value");
  // A stored empty string still counts as a stored token, so what decides is whether the key
  // exists, not whether it has content.
  engine::Prefs::SetProtectedString(PrefKeys::AccessToken, "");
  EXPECT_EQ(holder_->accessToken(), "");
  engine::Prefs::SetProtectedString(PrefKeys::AccessToken, "stored.player.token");
  EXPECT_EQ(holder_->accessToken(), "stored.player.token");
}

TEST_F(CatalogueTest, TheFirstCatalogueWinsAndSurvivesSceneChanges) {
  // The fixture's holder already is the Instance, so this later one must not take its place.
  world_.CreateObject("SkinHolder").AddComponent<SkinHolder>();
  world_.RunFrames(1);
  EXPECT_EQ(SkinHolder::Instance, holder_);
  world_.Scenes().Register("Other", [](engine::World&) {});
  world_.LoadSceneNow("Other");
  world_.RunFrames(1);
  EXPECT_EQ(SkinHolder::Instance, holder_);
  // Also reads through the old pointer, which works because the first holder outlives the scene it
  // was created in.
  EXPECT_EQ(Ids().size(), 5u);
}

// The character (and its clones) in a round: the selected skin, wrapped; backend pictures at a
// fixed size.
class SkinLoaderTest : public CatalogueTest {
 protected:
  game::PlayerSkinLoader& Wear() {
    // Wired while inactive, as a scene builder wires it before the scene wakes.
    engine::SceneObject& player = world_.CreateObject("Player");
    player.SetActive(false);
    character_ = &player.AddComponent<engine::SpriteRenderer>();
    // Starting sprite and size are given so that tests can tell a size the loader left alone, 0.7,
    // from one it set. The clone gets neither.
    character_->sprite = "character_s0_f0";
    character_->drawMode = engine::SpriteDrawMode::Sliced;
    character_->size = {0.7f, 0.7f};
    clone_ = &world_.CreateObject("clone01").AddComponent<engine::SpriteRenderer>();
    auto& loader = player.AddComponent<game::PlayerSkinLoader>();
    loader.spriteRenderer = character_;
    loader.clones = {clone_};
    // The loader's renderer and clones are filled in by now. The selection must be made before
    // Wear is called, since the skin is applied as the loader starts.
    player.SetActive(true);
    world_.RunFrames(1);
    return loader;
  }
  void ThreeBackendSkins() {
    List({Collectible(3, "http://127.0.0.1:1/media/images/nft/3.png"),
          Collectible(2, "http://127.0.0.1:1/media/images/nft/2.png"),
          Collectible(1, "http://127.0.0.1:1/media/images/nft/1.png")});
    // Answers in list order, giving skins 5, 6 and 7 and a catalogue of eight.
    for (Fetch& fetch : fetches_)
      fetch.done(Answer(store_test::PngBytes(128, 128)));
  }
  engine::SpriteRenderer* character_ = nullptr;
  engine::SpriteRenderer* clone_ = nullptr;
};

TEST_F(SkinLoaderTest, ASelectionBeyondTheFiveLocalSkinsWrapsToALocalSkin) {
  // With no backend skins the catalogue holds five, so 6 wraps to 1. The clone follows the
  // character, and the size stays as wired.
  data_->UpdateSkin(6);
  game::PlayerSkinLoader& loader = Wear();
  EXPECT_EQ(loader.currentSkinID, 1);
  EXPECT_EQ(character_->sprite, game::art::keys::Character(1, 0));
  EXPECT_EQ(clone_->sprite, game::art::keys::Character(1, 0));
  EXPECT_EQ(character_->size, (engine::Vec2{0.7f, 0.7f}));
}

TEST_F(SkinLoaderTest, ABackendSkinIsDrawnAtTwoByTwoUnitsWhateverItsPixelSize) {
  ThreeBackendSkins();
  // The same selection as in the wrapping test, but among eight skins 6 is a valid id and is worn
  // unwrapped.
  data_->UpdateSkin(6);
  game::PlayerSkinLoader& loader = Wear();
  EXPECT_EQ(loader.currentSkinID, 6);
  for (engine::SpriteRenderer* renderer : {character_, clone_}) {
    EXPECT_EQ(renderer->sprite, SkinHolder::BackendSpriteKey(6));
    EXPECT_EQ(renderer->drawMode, engine::SpriteDrawMode::Sliced);
    // The pictures are 128 pixels wide and high, yet the size in units is fixed. Sliced mode makes
    // the renderer draw at this size.
    EXPECT_EQ(renderer->size, (engine::Vec2{2, 2}));
  }
}

TEST_F(SkinLoaderTest, AnOwnedLocalSkinIsWornAsItIs) {
  ThreeBackendSkins();
  // No UpdateSkin follows: adding the skin is enough for it to be the one worn. Its id is below 5,
  // so the wired size is kept even with backend skins present.
  data_->AddSkin(4);
  Wear();
  EXPECT_EQ(character_->sprite, game::art::keys::Character(4, 0));
  EXPECT_EQ(character_->size, (engine::Vec2{0.7f, 0.7f}));
}

}  // namespace

namespace {

// The debug panel: a masked placeholder when a token is stored, never the token; the ids.
class AccessTokTest : public CatalogueTest {
 protected:
  game::AccessTok& Panel() {
    engine::SceneObject& panel = world_.CreateObject("AccessTokPanel");
    // Kept inactive until the field and label are connected, so the panel does not start with
    // empty references.
    panel.SetActive(false);
    auto& field = world_.CreateObject("TokenField", &panel.transform).AddComponent<engine::InputField>();
    text_ = &world_.CreateObject("Text", &field.Object().transform).AddComponent<engine::Text>();
    placeholder_ =
        &world_.CreateObject("Placeholder", &field.Object().transform).AddComponent<engine::Text>();
    field.textComponent = *text_;
    field.placeholder = *placeholder_;
    ids_ = &world_.CreateObject("Ids", &panel.transform).AddComponent<engine::Text>();
    // The panel appends to this text, so the heading stays in front of the ids.
    ids_->text = "Collectibles:";
    auto& tok = panel.AddComponent<game::AccessTok>();
    tok.input = field;
    tok.textt = *ids_;
    panel.SetActive(true);
    world_.RunFrames(1);
    return tok;
  }
  engine::Text* text_ = nullptr;
  engine::Text* placeholder_ = nullptr;
  engine::Text* ids_ = nullptr;
};

TEST_F(AccessTokTest, AStoredTokenShowsAsAMaskOnly) {
  engine::Prefs::SetProtectedString(PrefKeys::AccessToken, "secret.player.token");
  // Token and list come before Panel, which shows what is there when it starts. The ids then
  // appear in list order, not sorted.
  List({Collectible(30, "http://127.0.0.1:1/a.png"), Collectible(20, "http://127.0.0.1:1/b.png")});
  game::AccessTok& tok = Panel();
  EXPECT_EQ(placeholder_->text, game::AccessTok::kMaskedToken);
  // The mask sits in the placeholder and the field's own text stays empty, so reading the input
  // cannot return the mask as if it were a token.
  EXPECT_EQ(tok.input->text(), "");
  EXPECT_EQ(text_->text.find("secret"), std::string::npos);
  EXPECT_EQ(ids_->text, "Collectibles: 30 20");
  // Adds one id behind those already shown instead of rebuilding the label.
  tok.CollectionIDs(7);
  EXPECT_EQ(ids_->text, "Collectibles: 30 20 7");
}

TEST_F(AccessTokTest, WithoutATokenTheFieldStaysEmpty) {
  // The fixture cleared the preferences, so no token is stored and even the mask must be absent.
  Panel();
  EXPECT_EQ(placeholder_->text, "");
  EXPECT_EQ(text_->text, "");
}

}  // namespace
