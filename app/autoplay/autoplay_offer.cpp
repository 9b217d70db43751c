// The unattended player at a continue offer, over the SDK's popups and the ad overlay, and on the
// result screen booking the round's rewards. It presses the same controls a person would.
#include <cstdio>

#include "app/autoplay/autoplay_bot.h"
#include "engine/ads/test_ad_overlay.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/common/scene_names.h"
#include "game/round/round_rewards.h"
#include "game/round/round_view.h"

namespace app {

namespace {
constexpr double kOfferThinkSeconds = 1.2;  // a person's pause before answering
constexpr double kAdShowSeconds = 3;        // an ad asked for that has not started by then: none ready
constexpr double kAnswerSeconds = 8;        // a payment without an answer by then counts as refused
constexpr double kResultGlanceSeconds = 0.4;
constexpr int kRewardTries = 3;
}  // namespace

std::optional<OfferChoice> ParseOfferChoice(std::string_view text) {
  if (text == "decline") return OfferChoice::Decline;
  if (text == "pay") return OfferChoice::Pay;
  if (text == "ad") return OfferChoice::Ad;
  return std::nullopt;
}

bool AutoplayBot::PlayPopups(double now, bool offerOpen) {
  // The test ad: watch it to its end, then close it.
  if (engine::SceneObject* overlay = world_.Find(engine::ads::TestAdOverlay::kObjectName)) {
    auto* ad = overlay->GetComponent<engine::ads::TestAdOverlay>();
    const bool granted = ad && ad->finished;
    if (granted && now - lastAction_ >= kOfferThinkSeconds / 2) {
      lastAction_ = now;
      Click("AdCloseButton");
    }
    return true;
  }
  // A transaction result: glanced at, then closed (play may already have resumed under it).
  if (world_.Find(game::object_names::kActionButton)) {
    if (resultSeenAt_ < 0) resultSeenAt_ = now;
    if (now - resultSeenAt_ >= kResultGlanceSeconds) {
      resultSeenAt_ = -1;
      Click(game::object_names::kActionButton);
    }
    // A refused payment is the offer's business: it declines instead.
    return !(offerOpen && offerStage_ == OfferStage::PayConfirmed);
  }
  resultSeenAt_ = -1;
  return false;
}

void AutoplayBot::PlayOffer(double now, const game::RoundView& round) {
  offerSeen_ = true;
  auto enter = [&](OfferStage stage) {
    offerStage_ = stage;
    offerStageSince_ = now;
    lastAction_ = now;
  };
  // A new offer: its countdown is in its first second.
  if (round.offerSecondsShown <= 1 && now - offerStageSince_ > 2) enter(OfferStage::Open);
  if (now - lastAction_ < kOfferThinkSeconds) return;
  auto decline = [&] {
    if (Click("ButtonNoThanks")) declined_ = true;
    lastAction_ = now;
  };
  switch (offerStage_) {
    case OfferStage::Open: {
      if (offerChoice_ == OfferChoice::Pay && Click("ButtonPay")) {
        enter(OfferStage::PayAsked);
      } else if (offerChoice_ == OfferChoice::Ad && Click("ButtonWatchAd")) {
        enter(OfferStage::AdAsked);
      } else {
        decline();
      }
      break;
    }
    case OfferStage::PayAsked:
      if (Click("PayButton")) {
        enter(OfferStage::PayConfirmed);
      } else if (now - offerStageSince_ > kAnswerSeconds) {
        enter(OfferStage::FallBack);
      }
      break;
    case OfferStage::PayConfirmed:
      // Still open after the answer: the backend refused the payment.
      if (world_.Find(game::object_names::kActionButton) || now - offerStageSince_ > kAnswerSeconds) {
        engine::log::Info("autoplay: the continue payment was refused; declining");
        enter(OfferStage::FallBack);
      }
      break;
    case OfferStage::AdAsked:
      if (now - offerStageSince_ > kAdShowSeconds) {
        engine::log::Info("autoplay: no ad was ready; declining");
        enter(OfferStage::FallBack);
      }
      break;
    case OfferStage::FallBack:
      // Close what covers the offer (the confirmation popup's cancel), then decline.
      if (!Click("CancelButton")) decline();
      break;
  }
}

void AutoplayBot::PlayRewards(double now) {
  game::RewardsGo* rewards = world_.FindFirst<game::RewardsGo>();
  if (!rewards || rewards->Booking()) return;
  if (!rewardAsked_) {
    rewardAsked_ = true;
    rewardTries_ = 0;
    rewards->onBooked = [this](int coins, int tokens, bool booked) {
      std::fprintf(out_, "reward: coins=%d tokens=%d booked=%d\n", coins, tokens, booked ? 1 : 0);
      std::fflush(out_);
    };
  }
  if (rewardTries_ >= kRewardTries) return;  // the backend keeps refusing: stay on the screen
  if (Click("ButtonCollect")) {
    ++rewardTries_;
    lastAction_ = now;
  }
}

}  // namespace app
