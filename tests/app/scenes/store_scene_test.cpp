// The store screen without a backend: browsing and its wrap-around, swipes, the cards' glide
// targets, the main button's label, and selecting an owned skin or asking to buy one.
#include <gtest/gtest.h>

#include "engine/http/http_client.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "game/data/cheat_controller.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/store/allert_message_controller.h"
#include "game/store/skin_holder.h"
#include "game/store/swipe.h"
#include "sdk/api/api_connection.h"
#include "store_world.h"

namespace {

using store_test::MainButtonLabel;
using store_test::Press;
using store_test::Store;

// Runs the store on a virtual clock, with skins given straight to the game data manager. Prefs,
// the cheat flag, the screen size and the API connection are shared by the whole process, so the
// constructor sets them afresh for each test. http_ and clock_ are declared before world_ and so
// outlive it, as world_ is built on clock_.
class StoreSceneTest : public ::testing::Test {
 protected:
  StoreSceneTest() : world_(clock_) {
    // The picked card is kept in prefs; one left by an earlier test would change the card the
    // store opens on.
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    engine::Screen::SetSize(540, 960);
    // Requests to this port are expected to fail in transport, which is the failure the profile
    // test waits for.
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    input_ = engine::Input::Attach(world_);
    RegisterGameScenes(world_);
    world_.Scenes().Register("Empty", [](engine::World&) {});
    world_.LoadSceneNow("Empty");
    app::AddSdkManager(world_);
    data_ = GameDataManager::Instance();
  }
  ~StoreSceneTest() override {
    engine::Input::Detach(world_);
    // ApiConnection is static and outlives the fixture, so it has to let go of http_ before that
    // member is destroyed.
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::BaseURL.clear();
  }

  // Opens the store without passing through the menu, so it creates the SkinHolder itself. The
  // extra skins must be in the holder before StoreScene loads, because the cards follow its list.
  // Open(2) appends ids 5 and 6, giving seven cards.
  void Open(int backendSkins = 0) {
    world_.CreateObject("SkinHolder").AddComponent<game::SkinHolder>();
    // After this frame the holder has its five local skins, so the ones pushed below land behind
    // them and each id equals its index.
    world_.RunFrames(1);
    for (int i = 0; i < backendSkins; ++i)
      game::SkinHolder::Instance->skins.push_back({5 + i, true, 0, "token"});
    world_.LoadSceneNow("StoreScene");
    world_.RunFrames(2);
    ASSERT_NE(Store(world_), nullptr);
  }
  int Picked() { return Store(world_)->PickedIndex(); }
  // Shows card `index`, as browsing there would.
  void Pick(int index) {
    // The store takes its picked card from this pref. GetCurrentIndicator then applies it at once,
    // so a test can read the button label without running a frame. The index is not checked here.
    engine::Prefs::SetInt(PrefKeys::StoreSkinPicked, index);
    Store(world_)->GetCurrentIndicator();
  }

  engine::HttpClient http_;
  engine::VirtualClock clock_;
  engine::World world_;
  engine::World::HookId input_ = 0;
  GameDataManager* data_ = nullptr;
};

TEST_F(StoreSceneTest, BrowsingWrapsAroundAtBothEndsAndIsRemembered) {
  Open();
  EXPECT_EQ(Store(world_)->indicators.size(), 5u);
  EXPECT_EQ(Picked(), 0);
  ASSERT_TRUE(Press(world_, "ButtonPrevious"));
  EXPECT_EQ(Picked(), 4);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::StoreSkinPicked), 4);
  ASSERT_TRUE(Press(world_, "ButtonNext"));
  EXPECT_EQ(Picked(), 0);
  // Four steps from card 0 reach the last one, 4; the fifth, below, wraps to 0.
  for (int i = 0; i < 4; ++i)
    Store(world_)->SkinNext();
  EXPECT_EQ(Picked(), 4);
  Store(world_)->SkinNext();
  EXPECT_EQ(Picked(), 0);
}

TEST_F(StoreSceneTest, TheFirstVisitShowsTheFirstBackendSkinOnceThereAreSevenSkins) {
  Open(2);
  EXPECT_EQ(Store(world_)->indicators.size(), 7u);
  EXPECT_EQ(Picked(), 5);
  // Select and not Purchase, although the game data lists no such skin: a backend skin needs no
  // buying.
  EXPECT_EQ(MainButtonLabel(world_), "Select");
}

TEST_F(StoreSceneTest, ASwipeLeftShowsTheNextCardAndASwipeRightThePrevious) {
  Open();
  engine::Prefs::SetInt(PrefKeys::StoreSkinPicked, 2);
  // The cases build on each other, so their order matters: from card 2 a swipe left gives 3, the
  // swipe right goes back to 2, and a press released where it began leaves 2.
  const struct {
    float from, to;
    int picked;
  } cases[] = {{300, 100, 3}, {100, 300, 2}, {200, 200, 2}};
  for (const auto& c : cases) {
    engine::Input::QueuePress(0, {c.from, 700}, 0);
    world_.RunFrames(1);
    // Press, move and release each get a frame of their own. The move goes through the midpoint,
    // 200 for a swipe from 300 to 100.
    engine::Input::QueueMove(0, {(c.from + c.to) / 2, 700});
    world_.RunFrames(1);
    engine::Input::QueueRelease(0, {c.to, 700}, 0);
    world_.RunFrames(2);
    EXPECT_EQ(Picked(), c.picked) << c.from << " to " << c.to;
  }
}

TEST_F(StoreSceneTest, CardsGlideToTheirPlacesAroundThePickedCard) {
  Open(1);
  engine::Prefs::SetInt(PrefKeys::StoreSkinPicked, 2);
  world_.RunFor(2);
  const std::vector<game::SkinStoreIndicator*>& cards = Store(world_)->indicators;
  ASSERT_EQ(cards.size(), 6u);
  game::SkinStoreIndicator& five = *cards[5];
  game::SkinStoreIndicator& zero = *cards[0];
  // The target is the card's distance from the picked one times its shift. Card 5 is three places
  // after card 2, hence 3 and 3; card 0 is two before it, hence -2 in x but +2 in y, as y ignores
  // the side.
  EXPECT_EQ(five.positionToMove, (engine::Vec3{3 * five.shiftByX, 3 * five.shiftByY, 0}));
  EXPECT_EQ(zero.positionToMove, (engine::Vec3{-2 * zero.shiftByX, 2 * zero.shiftByY, 0}));
  EXPECT_EQ(cards[2]->positionToMove, (engine::Vec3{0, 0, 0}));
  // After two seconds of physics steps the cards have arrived.
  const engine::Vec2 at = five.Object().GetComponent<engine::RectTransform>()->anchoredPosition;
  // Each step covers a share of the distance left, so a card closes in on its place without
  // landing on it exactly; half a unit is near enough.
  EXPECT_NEAR(at.x, five.positionToMove.x, 0.5f);
  EXPECT_NEAR(at.y, five.positionToMove.y, 0.5f);

  // With the card's default factors, one step moves it a fifth of the way.
  five.shiftByX = 1;
  five.shiftByY = 0.5f;
  auto* rect = five.Object().GetComponent<engine::RectTransform>();
  rect->anchoredPosition = {0, 0};
  // The step works out the target again from the new factors: x is 3 * 1 = 3 and y is 3 * 0.5 =
  // 1.5. From the origin a fifth of that is 0.6 and 0.3.
  five.EveryPhysicsStep();
  EXPECT_EQ(five.positionToMove, (engine::Vec3{3, 1.5f, 0}));
  EXPECT_NEAR(rect->anchoredPosition.x, 0.6f, 1e-5f);
  EXPECT_NEAR(rect->anchoredPosition.y, 0.3f, 1e-5f);
}

TEST_F(StoreSceneTest, TheMainButtonReadsCurrentSelectOrPurchase) {
  data_->AddSkin(3);  // owned and, as the newest, selected
  // Makes skin 0 current again, leaving 3 owned but not selected, which is the case that reads
  // Select.
  data_->UpdateSkin(0);
  Open(1);
  const struct {
    int picked;
    const char* label;
  } cases[] = {{0, "Current"}, {3, "Select"}, {5, "Select"}, {1, "Purchase"}, {4, "Purchase"}};
  for (const auto& c : cases) {
    Pick(c.picked);
    EXPECT_EQ(MainButtonLabel(world_), c.label) << c.picked;
  }
}

TEST_F(StoreSceneTest, CardsShowALockAndAPriceUntilTheSkinIsOwned) {
  // Adding a skin also selects it, which is why card 2 is Selected and card 0 only Wait at the
  // end.
  data_->AddSkin(2);
  Open();
  for (game::SkinStoreIndicator* card : Store(world_)->indicators) {
    // Skin 0 is owned without being added.
    const bool owned = card->skin.id == 0 || card->skin.id == 2;
    EXPECT_EQ(card->state == game::SkinStoreIndicator::State::NonPurchased, !owned) << card->skin.id;
    EXPECT_EQ(card->imageLock->Object().ActiveSelf(), !owned) << card->skin.id;
    EXPECT_EQ(card->textPrice->Object().ActiveSelf(), !owned) << card->skin.id;
    // The price text is filled in on owned cards as well; there it is only hidden.
    EXPECT_EQ(card->textPrice->text, std::to_string(card->skin.price));
  }
  EXPECT_EQ(Store(world_)->indicators[2]->state, game::SkinStoreIndicator::State::Selected);
  EXPECT_EQ(Store(world_)->indicators[0]->state, game::SkinStoreIndicator::State::Wait);
}

TEST_F(StoreSceneTest, SelectingAnOwnedSkinSelectsItAndReturnsToTheMenu) {
  data_->AddSkin(2);
  data_->UpdateSkin(0);
  Open();
  Pick(2);
  store_test::RecordingHaptics haptics;
  ASSERT_TRUE(Press(world_, "ButtonSelect"));
  // The choice is stored during the press itself, before any frame runs; only the return to the
  // menu is delayed.
  EXPECT_EQ(data_->GetCurrentSkinID(), 2);
  EXPECT_EQ(MainButtonLabel(world_), "Current");
  world_.RunFor(1.0);  // 0.2 s, then the scene controller's 0.85 s
  EXPECT_EQ(world_.ActiveScene().Name(), "StoreScene");
  // The change is due at 1.05 s, between the checks at 1.0 and 1.1 s, so a return that comes too
  // early or too late fails.
  world_.RunFor(0.1);
  EXPECT_EQ(world_.ActiveScene().Name(), "MenuScene");
  EXPECT_EQ(haptics.played, std::vector<engine::HapticFeedback>{engine::HapticFeedback::Selection});
}

TEST_F(StoreSceneTest, ASkinNotOwnedAsksForConfirmationAndStays) {
  Open();
  Pick(1);
  ASSERT_TRUE(Press(world_, "ButtonSelect"));
  world_.RunFrames(1);
  auto* popup = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get();
  ASSERT_NE(popup, nullptr);
  // The press must still be accepted: the button is not disabled while the popup is up, so the
  // limit of one popup has to hold behind it.
  ASSERT_TRUE(Press(world_, "ButtonSelect"));  // a second press while it is up opens no other
  world_.RunFrames(1);
  std::vector<OrvikSDK::ConfirmationPopupV2*> popups;
  world_.FindAll(popups);
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(popup->DescriptionText->text, "Skin");
  EXPECT_EQ(popup->PriceText->text, std::to_string(Store(world_)->indicators[1]->skin.price));
  ASSERT_TRUE(Press(world_, "CancelButton"));
  // Longer than the 1.05 s a selection takes to reach the menu, so a cancelled purchase that still
  // led there would show.
  world_.RunFor(2);
  EXPECT_EQ(world_.ActiveScene().Name(), "StoreScene");
  EXPECT_EQ(data_->GetSkins(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(data_->GetCurrentSkinID(), 0);
}

TEST_F(StoreSceneTest, OpeningSelectsTheCurrentSkinsCardOwnedOrNot) {
  // A current skin beyond the catalogue lands on its card modulo the count: skin 3, not owned, so
  // opening asks to buy it (one popup, however often the card is selected).
  data_->UpdateSkin(8);
  Open();
  auto* popup = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get();
  ASSERT_NE(popup, nullptr);
  std::vector<OrvikSDK::ConfirmationPopupV2*> popups;
  world_.FindAll(popups);
  EXPECT_EQ(popups.size(), 1u);
  // Five skins and a current skin of 8 give 8 % 5 = 3, so the popup must carry the price of card
  // 3.
  EXPECT_EQ(popup->PriceText->text, std::to_string(Store(world_)->indicators[3]->skin.price));
  // Opening the store only asks; skin 3 is not owned until it is paid for.
  EXPECT_EQ(data_->GetSkins(), (std::vector<std::int32_t>{0}));
}

TEST_F(StoreSceneTest, TheAlertBoxShowsDoneOrFailedWithItsText) {
  Open();
  game::StoreController& store = *Store(world_);
  const struct {
    game::StoreController::Allert allert;
    const char* title;
    const char* text;
  } cases[] = {{game::StoreController::Allert::PurchaseSuccess, "Done", "You have a new skin"},
               {game::StoreController::Allert::PurchaseFailed, "Failed", "Not enough coins"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    store.AllertShow(c.allert);
    ASSERT_NE(store.canvasAllert, nullptr);
    EXPECT_TRUE(store.canvasAllert->canvas->ActiveSelf());
    EXPECT_EQ(store.canvasAllert->textTitle->text, c.title);
    EXPECT_EQ(store.canvasAllert->textContext->text, c.text);
    // Hidden between the cases, so the second one also shows that the box comes back with a new
    // title and text.
    store.AllertHide();
    EXPECT_FALSE(store.canvasAllert->canvas->ActiveSelf());
  }
}

TEST_F(StoreSceneTest, AProfileFailureShowsItsMessageAndBuysNothing) {
  Open();
  Pick(1);
  ASSERT_TRUE(Press(world_, "ButtonSelect"));
  world_.RunFrames(1);
  ASSERT_TRUE(Press(world_, "PayButton"));
  // The HTTP client works in real time while the world's clock is virtual, so running frames alone
  // would not bring the answer. Each round polls, waits up to 10 ms for the network and runs one
  // frame; 200 rounds bound the waiting to about 2 s.
  for (int i = 0; i < 200 && store_test::ResultMessage(world_).empty(); ++i) {
    http_.Poll();
    http_.WaitForActivity(std::chrono::milliseconds(10));
    world_.RunFrames(1);
  }
  // The exclamation mark matters: a transaction refused by the backend shows the same words
  // without it.
  EXPECT_EQ(store_test::ResultMessage(world_), "Something went wrong!");
  // The failure must end the purchase on the card and in the popup alike, or the player could not
  // try again.
  EXPECT_FALSE(Store(world_)->indicators[1]->PurchaseInFlight());
  EXPECT_EQ(OrvikSDK::OrvikPay::CurrentConfirmationPopup->Status, OrvikSDK::TransactionStatus::Ready);
  EXPECT_EQ(data_->GetSkins(), (std::vector<std::int32_t>{0}));
}

}  // namespace
