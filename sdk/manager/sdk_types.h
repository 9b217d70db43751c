// Small value types of the SDK: currencies, status kinds and the contents of a status popup.
#pragma once

#include <functional>
#include <string>

namespace OrvikSDK {

enum class CurrencyType { Coin = 0, XP = 1 };

enum class StatusTypes {
  None = 0,
  NoConnection = 1,
  UpdateGameVersion = 2,
  UpdateSDKVersion = 3,
  Maintenance = 4
};

struct Currency {
  CurrencyType currencyType = CurrencyType::Coin;
  std::string image;  // picture key
};

struct StatusData {
  std::string statusSprite;  // picture key
  std::string statusTitle;
  std::string statusDescription;
  std::string statusButtonTitle;
  std::function<void()> statusButtonAction;

  StatusData() = default;
  StatusData(std::string sprite, std::string title, std::string description, std::string buttonTitle,
             std::function<void()> action)
      : statusSprite(std::move(sprite)),
        statusTitle(std::move(title)),
        statusDescription(std::move(description)),
        statusButtonTitle(std::move(buttonTitle)),
        statusButtonAction(std::move(action)) {}
};

struct StatusContainer {
  ::OrvikSDK::StatusTypes StatusTypes = ::OrvikSDK::StatusTypes::None;
  ::OrvikSDK::StatusData StatusData;
};

}  // namespace OrvikSDK
