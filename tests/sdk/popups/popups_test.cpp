/*
 * Exercises the payment confirmation, the transaction result popup and the older text
 * confirmation, with the test acting as both player and paying caller. Confirm and Cancel stand in
 * for presses, UpdateStatus delivers the caller's answer, and the fixture's counters record which
 * callbacks ran. Virtual time is then advanced to just before and just after the moment a popup
 * should go. Popups that may disappear during a test are held through engine::Ref, which turns
 * false once its target is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenes/sdk_popup_templates.h"
#include "sdk/popups/confirmation_popup.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/popups/popup_animations.h"
#include "sdk/sdk_world.h"

namespace OrvikSDK {
namespace {

class PaymentPopups : public sdk_test::SdkWorld {
 protected:
  // Opens a confirmation that counts its caller's actions.
  ConfirmationPopupV2* Open(double amount = 50, CurrencyType currency = CurrencyType::Coin) {
    // The cancel action is passed before the confirm action. Both are plain callbacks, so swapping
    // them would still compile and only the counters would show it.
    return OrvikPay::ConfirmationPopup(
        Confirmation(ProcessType::GamePurchase, "Continue the round", currency, amount),
        [this] { ++cancels; }, [this] { ++confirms; });
  }
  // A destroyed popup can still be reached until the frame ends, so a valid reference alone does
  // not mean that it is open.
  bool Alive(const engine::Ref<ConfirmationPopupV2>& popup) {
    return popup && !popup->Object().IsPendingDestroy();
  }
  int cancels = 0;
  int confirms = 0;
};

TEST_F(PaymentPopups, InitFillsTheCardFromTheConfirmationAndTheSettings) {
  ConfirmationPopupV2* popup = Open(12.5);
  ASSERT_NE(popup, nullptr);
  const OrvikSDKSettings& settings = OrvikSDKManager::orvikSDKSettings();
  EXPECT_EQ(popup->ApplicationTitle->text, settings.GameTitle);
  EXPECT_EQ(popup->DescriptionText->text, "Continue the round");
  // A fractional amount shows that the price is not rounded to a whole number.
  EXPECT_EQ(popup->PriceText->text, "12.5");
  EXPECT_EQ(popup->CurrencyImage->sprite, settings.Currencies[0].image);
  EXPECT_EQ(popup->GameImage->sprite, settings.GameImage);
  EXPECT_EQ(popup->Status, TransactionStatus::Ready);
  EXPECT_EQ(popup->ConfirmButtonText->text, "Pay");
  EXPECT_FALSE(popup->WaitingImage->Object().ActiveSelf());
  EXPECT_EQ(popup->audioSource->clip, app::kPopupShowSound);
  // No recipient is passed in: the confirmation takes it from the publisher title in the settings.
  Confirmation confirmation(ProcessType::Reward, "x", CurrencyType::XP, 1);
  EXPECT_EQ(confirmation.To, settings.PublisherTitle);
}

TEST_F(PaymentPopups, ACurrencyWithoutAPictureShowsNone) {
  // The accessor returns the shared settings object, so clearing the list here is what the popup
  // sees when it looks for the XP picture.
  OrvikSDKManager::orvikSDKSettings().Currencies.clear();
  engine::LogCapture log;
  ConfirmationPopupV2* popup = Open(50, CurrencyType::XP);
  EXPECT_EQ(popup->CurrencyImage->sprite, "");
  EXPECT_FALSE(popup->CurrencyImage->Object().ActiveSelf());
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

// One row: the presses and caller moves from a fresh popup, and what must follow.
struct Row {
  // Becomes the suffix of the generated test name, so it must be unique and made of letters and
  // digits.
  const char* name;
  std::vector<std::string> steps;  // "pay", "cancel", or a status the caller sets
  TransactionStatus status;
  const char* caption;  // "" when the caption is hidden
  bool waitingShown;
  // Totals over all the steps of a row, not per step.
  int confirms, cancels, updateData;
  bool closes;  // gone once the closing animation (or Destroy) has run
};

class ConfirmationStates : public PaymentPopups, public ::testing::WithParamInterface<Row> {};

TEST_P(ConfirmationStates, Table) {
  const Row& row = GetParam();
  int updates = 0;
  manager->UpdateData.AddListener([&] { ++updates; });
  // Held by reference because a step can destroy the popup, after which a plain pointer would
  // dangle.
  engine::Ref<ConfirmationPopupV2> popup = Open();
  for (const std::string& step : row.steps) {
    if (step == "pay") popup->Confirm();
    if (step == "cancel") popup->Cancel();
    if (step == "Successful") popup->UpdateStatus(TransactionStatus::Successful);
    if (step == "Failure") popup->UpdateStatus(TransactionStatus::Failure);
    if (step == "Destroy") popup->UpdateStatus(TransactionStatus::Destroy);
    // Each step gets its own frame, so a second press arrives after the first has taken effect. In
    // the cancel rows it lands while the closing animation is still running.
    world.RunFrames(1);
  }
  // The widgets can be read only while the popup exists. The counters below belong to the test and
  // are checked even when it is already gone.
  if (Alive(popup)) {
    EXPECT_EQ(popup->Status, row.status);
    // An empty caption starts with the terminating zero, so such a row expects the caption object
    // to be switched off.
    EXPECT_EQ(popup->ConfirmButtonText->Object().ActiveSelf(), *row.caption != '\0');
    if (*row.caption) {
      EXPECT_EQ(popup->ConfirmButtonText->text, row.caption);
    }
    EXPECT_EQ(popup->WaitingImage->Object().ActiveSelf(), row.waitingShown);
  }
  EXPECT_EQ(confirms, row.confirms);
  EXPECT_EQ(cancels, row.cancels);
  EXPECT_EQ(updates, row.updateData);
  // The closing runs on real time: it ends even while the game is stopped.
  world.SetTimeScale(0);
  // Covers a full opening and closing plus a margin of 0.1 seconds, so a row that should stay open
  // is also shown not to close late.
  world.RunFor(kPopupShowSeconds + kPopupCloseSeconds + 0.1);
  EXPECT_EQ(Alive(popup), !row.closes);
}

// In PayAgainAfterFailure the status runs Ready, Waiting, Ready, Waiting, so both presses count
// and confirms is 2; in PayTwiceConfirmsOnce the second press meets Waiting and is dropped,
// leaving 1. The rows that cancel and press again still read Ready with the caption Pay, so status
// alone cannot be what blocks presses during closing. Success is the one row that expects
// UpdateData to be raised.
INSTANTIATE_TEST_SUITE_P(
    PaymentPopups, ConfirmationStates,
    ::testing::Values(
        Row{"Fresh", {}, TransactionStatus::Ready, "Pay", false, 0, 0, 0, false},
        Row{"PayWaits", {"pay"}, TransactionStatus::Waiting, "", true, 1, 0, 0, false},
        Row{"PayTwiceConfirmsOnce", {"pay", "pay"}, TransactionStatus::Waiting, "", true, 1, 0, 0, false},
        Row{"CancelWhileWaitingIsIgnored",
            {"pay", "cancel"},
            TransactionStatus::Waiting,
            "",
            true,
            1,
            0,
            0,
            false},
        Row{"Success", {"pay", "Successful"}, TransactionStatus::Successful, "Success", false, 1, 0, 1, true},
        Row{"FailureIsReadyAgain",
            {"pay", "Failure"},
            TransactionStatus::Ready,
            "Pay",
            false,
            1,
            0,
            0,
            false},
        Row{"PayAgainAfterFailure",
            {"pay", "Failure", "pay"},
            TransactionStatus::Waiting,
            "",
            true,
            2,
            0,
            0,
            false},
        Row{"CancelAfterFailure",
            {"pay", "Failure", "cancel"},
            TransactionStatus::Ready,
            "Pay",
            false,
            1,
            1,
            0,
            true},
        Row{"CancelWhenReady", {"cancel"}, TransactionStatus::Ready, "Pay", false, 0, 1, 0, true},
        Row{"CancelOnlyOnceWhileClosing",
            {"cancel", "cancel"},
            TransactionStatus::Ready,
            "Pay",
            false,
            0,
            1,
            0,
            true},
        Row{"PayWhileClosingIsIgnored",
            {"cancel", "pay"},
            TransactionStatus::Ready,
            "Pay",
            false,
            0,
            1,
            0,
            true},
        Row{"DestroyWhileWaiting", {"pay", "Destroy"}, TransactionStatus::Destroy, "", false, 1, 0, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PaymentPopups, PayPlaysItsSoundAndSuccessClosesWithTheShowThenTheCongratulationSound) {
  ConfirmationPopupV2* popup = Open();
  engine::Ref<engine::AudioSource> audio = popup->audioSource;
  world.RunFrames(1);
  popup->Confirm();
  EXPECT_EQ(audio->clip, app::kPopupPaySound);
  EXPECT_TRUE(audio->IsPlaying());
  popup->UpdateStatus(TransactionStatus::Successful);
  // The status change sets the show sound at once, and the closing animation swaps it on its first
  // frame. Running a frame before this check would miss the first clip.
  EXPECT_EQ(audio->clip, app::kPopupShowSound);
  world.RunFrames(1);  // the closing animation's first moment
  EXPECT_EQ(audio->clip, app::kPopupCongratsSound);
}

TEST_F(PaymentPopups, CurrentConfirmationIsTheLastOpenedAndEarlierOnesStay) {
  ConfirmationPopupV2* first = Open();
  ConfirmationPopupV2* second = Open();
  // Unlike a status popup, a new confirmation does not replace the one before it; only the shared
  // reference moves on.
  EXPECT_EQ(OrvikPay::CurrentConfirmationPopup.Get(), second);
  world.RunFrames(2);
  EXPECT_EQ(OnCanvas<ConfirmationPopupV2>().size(), 2u);
  EXPECT_NE(first, second);
}

TEST_F(PaymentPopups, TheResultPopupWaitsForGameTimeThenCloses) {
  // Each pass ends with its popup gone and the time scale back at 1, so the second result starts
  // from the same state as the first.
  for (bool ok : {true, false}) {
    TransactionResultPopup* result = OrvikPay::TransactionResultPopup(TransactionResult(ok, "Booked"));
    ASSERT_NE(result, nullptr);
    engine::Ref<TransactionResultPopup> ref = result;
    EXPECT_EQ(result->MessageText->text, "Booked");
    EXPECT_EQ(result->SuccessScutcheon->ActiveSelf(), ok);
    EXPECT_EQ(result->FailScutcheon->ActiveSelf(), !ok);
    world.SetTimeScale(0);
    world.RunFor(3);
    EXPECT_TRUE(ref) << "stays while the game is stopped";
    world.SetTimeScale(1);
    // The three stopped seconds count for nothing: the popup is still there after 0.9 seconds of
    // game time and gone by 1.1.
    world.RunFor(0.9);
    EXPECT_TRUE(ref);
    world.RunFor(0.2);
    EXPECT_FALSE(ref);
  }
}

// The older all-text confirmation.
class ClassicConfirmation : public PaymentPopups {
 protected:
  // Builds the popup straight from its template under the manager's canvas, without OrvikPay. The
  // base fixture must already have set up the manager when this constructor runs.
  ClassicConfirmation() {
    popup = world.Instantiate(app::MakeClassicConfirmationPopupTemplate(), &manager->OrvikCanvas->transform)
                .GetComponent<ConfirmationPopup>();
    popup->Init(
        Confirmation(ProcessType::Reward, "Daily gift", CurrencyType::XP, 7), [this] { ++cancels; },
        [this] { ++confirms; });
  }
  engine::Ref<ConfirmationPopup> popup;
};

TEST_F(ClassicConfirmation, ShowsEveryDetailAsText) {
  EXPECT_EQ(popup->TypeText->text, "Reward");
  EXPECT_EQ(popup->CurrencyText->text, "XP");
  EXPECT_EQ(popup->AmountText->text, "7");
  EXPECT_EQ(popup->DescriptionText->text, "Daily gift");
  EXPECT_EQ(popup->ToText->text, OrvikSDKManager::orvikSDKSettings().PublisherTitle);
  EXPECT_EQ(popup->ConfirmButtonText->text, "Confirm");
}

TEST_F(ClassicConfirmation, FailureShowsWrongForASecondThenReady) {
  popup->Confirm();
  popup->UpdateStatus(TransactionStatus::Failure);
  EXPECT_EQ(popup->ConfirmButtonText->text, "Wrong");
  // This press comes while the failure is still displayed and must be dropped, so confirms keeps
  // the 1 from the first press.
  popup->Confirm();
  EXPECT_EQ(confirms, 1) << "pay waits for Ready";
  // Brackets the delay: still Failure at 0.9 seconds, Ready by 1.1. The newer confirmation returns
  // to Ready without this pause.
  world.RunFor(0.9);
  EXPECT_EQ(popup->Status, TransactionStatus::Failure);
  world.RunFor(0.2);
  EXPECT_EQ(popup->Status, TransactionStatus::Ready);
  EXPECT_EQ(popup->ConfirmButtonText->text, "Confirm");
}

TEST_F(ClassicConfirmation, SuccessRaisesUpdateDataAndClosesAfterTwoSeconds) {
  int updates = 0;
  manager->UpdateData.AddListener([&] { ++updates; });
  popup->Confirm();
  // Payment is already under way after Confirm, so this cancel must neither run the caller's
  // action nor close the popup.
  popup->Cancel();
  EXPECT_EQ(cancels, 0);
  popup->UpdateStatus(TransactionStatus::Successful);
  // Checked before any frame runs, so the event has to be raised inside UpdateStatus and not when
  // the popup closes.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(popup->ConfirmButtonText->text, "Success");
  // The success text stays readable for a while: the popup is present at 1.9 seconds and gone by
  // 2.1.
  world.RunFor(1.9);
  EXPECT_TRUE(popup);
  world.RunFor(0.2);
  EXPECT_FALSE(popup);
}

TEST_F(ClassicConfirmation, CancelRunsTheActionAndClosesAtOnce) {
  popup->Cancel();
  // A single frame is enough because this popup has no closing animation to wait for.
  world.RunFrames(1);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(popup);
}

// Whole amounts carry no decimal point and fractions no trailing zeros. The fractions used here
// are exact in binary, so no rounding digits can appear in the text.
TEST(FormatAmount, GeneralNumberForm) {
  EXPECT_EQ(FormatAmount(50), "50");
  EXPECT_EQ(FormatAmount(12.5), "12.5");
  EXPECT_EQ(FormatAmount(-3), "-3");
  EXPECT_EQ(FormatAmount(0.25), "0.25");
}

}  // namespace
}  // namespace OrvikSDK
