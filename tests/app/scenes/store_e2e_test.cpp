// The store against the real local backend: buying a local skin with backend coins (the ledger,
// the stored game data, the selection and the round's character), a balance too small, a refused
// transaction, and the player's collectibles shown as backend skins.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "engine/render/art/runtime_pictures.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/content/art/art_keys.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/round/player_controller.h"
#include "game/store/player_skin_loader.h"
#include "game/store/skin_holder.h"
#include "sdk/api/api_connection.h"
#include "store_world.h"
#include "support/backend_world.h"

namespace {

using store_test::MainButtonLabel;
using store_test::Press;
using store_test::ResultMessage;
using store_test::Store;
using test_support::BackendProcess;

// Each test gets its own backend process and a game world joined to it. backend_ must stay
// declared before game_: members are built in declaration order and game_'s constructor takes
// backend_. Destruction runs the other way, so the game world ends while the backend object still
// exists.
class StoreE2e : public ::testing::Test {
 protected:
  // Registers the scenes and the SDK manager but loads no scene, so a test can still add coins or
  // collectibles, or change the token, before the game reads them.
  StoreE2e() : game_(backend_) {
    backend_.SetGameVersion(game_test::kGameSlug, "0.1.0");
    engine::Screen::SetSize(540, 960);
    // The pictures are held statically; ones left by an earlier test in this process could satisfy
    // the Has() checks on backend skins.
    engine::art::RuntimePictures::Clear();
    RegisterGameScenes(World());
    app::AddSdkManager(World());
  }

  engine::World& World() { return game_.World(); }
  std::string Scene() { return World().ActiveScene().Name(); }

  // The loader, then the menu's store button.
  void OpenStore() {
    World().LoadScene("LoaderScene");
    // A failed ASSERT in a helper returns from the helper only. The calling test carries on,
    // already marked as failed.
    ASSERT_TRUE(game_.RunUntil([&] { return Scene() == "MenuScene"; }, 3));
    game_.Run(0.5);
    ASSERT_TRUE(Press(World(), "ButtonStore"));
    ASSERT_TRUE(game_.RunUntil([&] { return Scene() == "StoreScene"; }, 2));
    game_.Run(0.2);
  }
  // Browses forward until card `id` is picked, then asks to buy it and confirms. The skin must not
  // be owned yet, or the label check fails. From card 0, PickAndPay(2) presses ButtonNext twice.
  void PickAndPay(int id) {
    // at() throws when there is no such card. Without it the loop below would go round the
    // wrapping cards for ever.
    Store(World())->indicators.at(static_cast<std::size_t>(id));  // exists
    while (Store(World())->PickedIndex() != id)
      ASSERT_TRUE(Press(World(), "ButtonNext"));
    ASSERT_EQ(MainButtonLabel(World()), "Purchase");
    ASSERT_TRUE(Press(World(), "ButtonSelect"));
    // Gives the confirmation popup time to come up: Press looks PayButton up by name and fails
    // when it is absent.
    game_.Run(0.1);
    ASSERT_TRUE(Press(World(), "PayButton"));
  }
  // Returns as soon as a result popup has text, or an empty string after 3 s, so a missing answer
  // fails the caller's comparison instead of hanging. A popup left from an earlier payment also
  // ends the wait at once.
  std::string AwaitResult() {
    game_.RunUntil([&] { return !ResultMessage(World()).empty(); }, 3);
    return ResultMessage(World());
  }
  bool Owns(int id) {
    const std::vector<std::int32_t>& owned = GameDataManager::Instance()->GetSkins();
    return std::find(owned.begin(), owned.end(), id) != owned.end();
  }

  BackendProcess backend_;
  game_test::BackendWorld game_;
};

TEST_F(StoreE2e, ABalanceEqualToThePriceBuysTheSkinWhichIsSelectedAndWornInTheNextRound) {
  OpenStore();
  const int price = Store(World())->indicators[1]->skin.price;
  // Exactly the price is the edge case: a check for strictly more coins would refuse this sale. It
  // also makes the balance expected at the end 0.
  backend_.AddCoins(game_.PlayerId(), std::to_string(price));
  // Created after OpenStore, so the first feedback recorded is the purchase's own.
  store_test::RecordingHaptics haptics;

  PickAndPay(1);
  Press(World(), "PayButton");              // waiting: a second press does nothing
  Store(World())->indicators[1]->Select();  // nor does the main button meanwhile
  EXPECT_EQ(AwaitResult(), "Purchase completed successfully");
  // A single entry of minus the price: had the second press on PayButton gone through, the list
  // would be longer.
  EXPECT_EQ(backend_.Ledger(game_.PlayerId(), game_test::kGameSlug),
            (std::vector<std::string>{"-" + std::to_string(price)}));
  EXPECT_TRUE(Owns(1));
  EXPECT_EQ(GameDataManager::Instance()->GetCurrentSkinID(), 1);
  ASSERT_FALSE(haptics.played.empty());
  EXPECT_EQ(haptics.played.front(), engine::HapticFeedback::Success);

  // Back to the menu by itself; the game data reaches the backend with the next save.
  ASSERT_TRUE(game_.RunUntil([&] { return Scene() == "MenuScene"; }, 2));
  EXPECT_EQ(haptics.played.back(), engine::HapticFeedback::Selection);
  game_.Run(1.5);
  const std::string stored = game_.ReadEntry().config;
  // Searched as plain text, so the field order and the lack of spaces count too. Skin 0 is owned
  // from the start and the bought one is appended after it.
  EXPECT_NE(stored.find(R"("SkinIDs":[0,1],"CurrentSkinID":1)"), std::string::npos) << stored;
  // The balance arrives through a callback; -1 stands for no answer yet, so the 0 expected below
  // can only come from the call.
  int balance = -1;
  GameDataManager::Instance()->GetCoin([&balance](int coins) { balance = coins; });
  game_.Settle();
  World().RunFrames(1);
  EXPECT_EQ(balance, 0);

  // The next round's character and clones wear it.
  World().LoadScene("GameScene");
  ASSERT_TRUE(game_.RunUntil([&] { return Scene() == "GameScene"; }, 2));
  game_.Run(0.1);
  ASSERT_NE(game::PlayerController::Instance, nullptr);
  EXPECT_EQ(game::PlayerController::Instance->spriteRenderer->sprite, game::art::keys::Character(1, 0));
  game::PlayerSkinLoader* loader = game::PlayerSkinLoader::Instance;
  ASSERT_NE(loader, nullptr);
  ASSERT_EQ(loader->clones.size(), 3u);
  for (engine::SpriteRenderer* clone : loader->clones)
    EXPECT_EQ(clone->sprite, game::art::keys::Character(1, 0));
}

TEST_F(StoreE2e, TooFewCoinsSayWhyBlinkVibrateAndChangeNothing) {
  OpenStore();
  backend_.AddCoins(game_.PlayerId(), "10");
  store_test::RecordingHaptics haptics;
  PickAndPay(1);
  EXPECT_EQ(AwaitResult(), "Insufficient balance,\nYour balace: 10");
  EXPECT_EQ(haptics.played, std::vector<engine::HapticFeedback>{engine::HapticFeedback::Failure});
  // Ready again after the failure, so the same popup can take another press on PayButton.
  EXPECT_EQ(OrvikSDK::OrvikPay::CurrentConfirmationPopup->Status, OrvikSDK::TransactionStatus::Ready);
  // Three flashes of 0.4 s, 2 s in all.
  std::vector<bool> blink;
  // Samples at 0, 0.4, 0.8, 1.2, 1.6 and 2.0 s: shown at the first, third and fifth, hidden
  // between. The loop ends at 2.4 s, when the blink must still be off.
  for (int i = 0; i < 6; ++i) {
    blink.push_back(store_test::ErrorBlinkShown(World()));
    game_.Run(0.4);
  }
  EXPECT_EQ(blink, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_FALSE(store_test::ErrorBlinkShown(World()));
  EXPECT_TRUE(backend_.Ledger(game_.PlayerId(), game_test::kGameSlug).empty());
  EXPECT_FALSE(Owns(1));
  EXPECT_EQ(GameDataManager::Instance()->GetCurrentSkinID(), 0);
  EXPECT_EQ(Scene(), "StoreScene");
  EXPECT_EQ(MainButtonLabel(World()), "Purchase");
}

TEST_F(StoreE2e, ARefusedTransactionShowsItsMessageAndChangesNoOwnership) {
  OpenStore();
  backend_.AddCoins(game_.PlayerId(), "500");
  // The secret is static and is swapped only once the store is open, so loading the game is not
  // affected. The backend's own key is put back before the second payment.
  OrvikSDK::ApiConnection::SetSecret(
      "ffffffffffffffffffffffffffffffff");  // the backend refuses the signature
  store_test::RecordingHaptics haptics;
  PickAndPay(2);
  EXPECT_EQ(AwaitResult(), "Something went wrong");
  EXPECT_EQ(haptics.played, std::vector<engine::HapticFeedback>{engine::HapticFeedback::Failure});
  EXPECT_TRUE(backend_.Ledger(game_.PlayerId(), game_test::kGameSlug).empty());
  EXPECT_FALSE(Owns(2));
  // A completed purchase returns to the menu within 2 s, as the first test shows; a refused one
  // must still be in the store after that time.
  game_.Run(2);
  EXPECT_EQ(Scene(), "StoreScene");

  // Pay again once the signing key is right: one booking.
  OrvikSDK::ApiConnection::SetSecret(backend_.SigningKey());
  // AwaitResult takes any non-empty message, so with the old note still up it would return the
  // refusal's text.
  game_.Run(1.5);  // the first result note has closed
  ASSERT_TRUE(Press(World(), "PayButton"));
  EXPECT_EQ(AwaitResult(), "Purchase completed successfully");
  // One entry in total, so the refused attempt left none behind.
  EXPECT_EQ(backend_.Ledger(game_.PlayerId(), game_test::kGameSlug).size(), 1u);
  EXPECT_TRUE(Owns(2));
}

TEST_F(StoreE2e, ThePlayersCollectiblesAreBackendSkinsAfterTheLocalOnes) {
  backend_.AddNft(game_.PlayerId(), "#ff8a3d");
  backend_.AddNft(game_.PlayerId(), "#3dd6c4");
  OpenStore();
  game::SkinHolder& holder = *game::SkinHolder::Instance;
  // Five local skins with ids 0 to 4, then the two collectibles as 5 and 6.
  ASSERT_EQ(holder.skins.size(), 7u);
  EXPECT_EQ(holder.collectibleIds.size(), 2u);
  EXPECT_GT(holder.collectibleIds[0], holder.collectibleIds[1]);  // newest first
  const std::vector<game::SkinStoreIndicator*>& cards = Store(World())->indicators;
  ASSERT_EQ(cards.size(), 7u);
  // Nothing was picked before, and with seven skins the store starts on the first backend skin
  // instead of card 0. The press on ButtonSelect below therefore acts on skin 5.
  EXPECT_EQ(Store(World())->PickedIndex(), 5);
  EXPECT_EQ(MainButtonLabel(World()), "Select");
  for (int id : {5, 6}) {
    EXPECT_TRUE(engine::art::RuntimePictures::Has(game::SkinHolder::BackendSpriteKey(id)));
    EXPECT_EQ(cards[static_cast<std::size_t>(id)]->imageSkin->sprite, game::SkinHolder::BackendSpriteKey(id));
    // Wait is the state of a skin that can be selected but is not the current one.
    EXPECT_EQ(cards[static_cast<std::size_t>(id)]->state, game::SkinStoreIndicator::State::Wait);
  }
  // A backend skin is selected without buying and drawn on the character at the character's size.
  ASSERT_TRUE(Press(World(), "ButtonSelect"));
  EXPECT_EQ(GameDataManager::Instance()->GetCurrentSkinID(), 5);
  ASSERT_TRUE(game_.RunUntil([&] { return Scene() == "MenuScene"; }, 2));
  EXPECT_TRUE(backend_.Ledger(game_.PlayerId(), game_test::kGameSlug).empty());
  World().LoadScene("GameScene");
  ASSERT_TRUE(game_.RunUntil([&] { return Scene() == "GameScene"; }, 2));
  game_.Run(0.1);
  engine::SpriteRenderer& character = *game::PlayerController::Instance->spriteRenderer;
  EXPECT_EQ(character.sprite, game::SkinHolder::BackendSpriteKey(5));
  EXPECT_EQ(character.drawMode, engine::SpriteDrawMode::Sliced);
  EXPECT_EQ(character.size.x, 0.7f);
}

TEST_F(StoreE2e, AnUnknownPlayerSeesTheFiveLocalSkins) {
  engine::Prefs::SetProtectedString(PrefKeys::AccessToken, "not.a.token");
  // The real player does own a collectible, so a count of five means it was left out, not that
  // there was none to show.
  backend_.AddNft(game_.PlayerId(), "#ff8a3d");
  World().LoadScene("MenuScene");
  game_.Run(1);
  // The holder must already exist in the menu, before any store is opened.
  ASSERT_NE(game::SkinHolder::Instance, nullptr);
  EXPECT_EQ(game::SkinHolder::Instance->skins.size(), 5u);
}

}  // namespace
