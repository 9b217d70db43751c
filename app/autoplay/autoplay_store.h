// The unattended player's store visit (--autoplay-mode store): from the menu it opens the store,
// buys the cheapest local skin it does not own and can afford (or logs why it cannot), lets the
// purchase select it, comes back to the menu and prints one line on stdout:
//   store: skins=N bought=ID|none price=P balance=B selected=ID
// (N the store's cards, P the coins paid, B the balance afterwards, ID the selected skin). Then
// Done() turns true and the round player takes over. It acts through injected clicks only.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input_script_player.h"

namespace game {
class StoreController;
}

namespace app {

class StoreAutoplay {
 public:
  explicit StoreAutoplay(engine::World& world, std::FILE* out = stdout);
  ~StoreAutoplay();
  StoreAutoplay(const StoreAutoplay&) = delete;
  StoreAutoplay& operator=(const StoreAutoplay&) = delete;

  bool Done() const { return stage_ == Stage::Done; }

 private:
  enum class Stage { OpenStore, Choose, Browse, Confirm, AwaitPurchase, BackToMenu, Report, Done };

  void Tick();
  bool Click(const char* name);
  void Choose(game::StoreController& store);
  void Finish(double now);
  std::optional<int> ShownBalance() const;

  engine::World& world_;
  std::FILE* out_;
  engine::World::HookId hook_ = 0;
  engine::ClickLocator locator_;
  Stage stage_ = Stage::OpenStore;
  double lastAction_ = 0;
  double stageSince_ = 0;
  int skins_ = 0;
  int target_ = -1;  // the skin being bought
  int price_ = 0;
  int balanceBefore_ = 0;
  bool bought_ = false;
  int payPresses_ = 0;
};

}  // namespace app
