/*
 * Turns payment values into display text and fills a confirmation's titles from the settings.
 */
#include "sdk/popups/pay_types.h"

#include <fmt/format.h>

#include "sdk/manager/orvik_sdk_manager.h"

namespace OrvikSDK {

const char* ProcessTypeName(ProcessType type) {
  return type == ProcessType::Reward ? "Reward" : "GamePurchase";
}

const char* CurrencyTypeName(CurrencyType type) {
  return type == CurrencyType::XP ? "XP" : "Coin";
}

Confirmation::Confirmation(ProcessType type, std::string description, CurrencyType currency, double amount)
    : Type(type), Description(std::move(description)), Currency(currency), Amount(amount) {
  // The titles are copied now; a later change of the settings does not reach this confirmation.
  const OrvikSDKSettings& settings = OrvikSDKManager::orvikSDKSettings();
  ApplicationName = settings.GameTitle;
  To = settings.PublisherTitle;
}

// Prints the shortest digits that read back as the same double.
std::string FormatAmount(double amount) {
  return fmt::format("{}", amount);
}

}  // namespace OrvikSDK
