// The balances a menu shows: the Exp balance from the progress record and the backend coin
// balance. Refreshed when the screen starts, on the SDK's UpdateData event (after every coin
// booking) and after every load of the server-backed game data.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class MenuBalances : public engine::Component {
 public:
  engine::Ref<engine::Text> expText;
  engine::Ref<engine::Text> coinText;

  void Refresh();
  // "950", "12.4K", "3.1M": short enough for the top bar.
  static std::string CompactText(std::int64_t value);

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override { Refresh(); }

 private:
  engine::Event<>::ListenerId updateListener_ = 0;
  engine::Event<>::ListenerId loadedListener_ = 0;
};
