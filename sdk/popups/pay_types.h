// What a payment popup shows and what its caller reports back.
#pragma once

#include <string>

#include "sdk/manager/sdk_types.h"

namespace OrvikSDK {

enum class ProcessType { GamePurchase = 0, Reward = 1 };

enum class TransactionStatus { Ready = 0, Waiting = 1, Successful = 2, Failure = 3, Destroy = 4 };

const char* ProcessTypeName(ProcessType type);
const char* CurrencyTypeName(CurrencyType type);

// One purchase as the confirmation popup presents it. The two titles come from the SDK settings
// when the confirmation is made.
struct Confirmation {
  std::string ApplicationName;
  std::string To;
  ProcessType Type = ProcessType::GamePurchase;
  std::string Description;
  CurrencyType Currency = CurrencyType::Coin;
  double Amount = 0;

  Confirmation(ProcessType type, std::string description, CurrencyType currency, double amount);
};

struct TransactionResult {
  bool IsSuccess = false;
  std::string Message;

  TransactionResult(bool _isSuccess, std::string _message)
      : IsSuccess(_isSuccess), Message(std::move(_message)) {}
};

// An amount as the popups print it: 50 as "50", 12.5 as "12.5".
std::string FormatAmount(double amount);

}  // namespace OrvikSDK
