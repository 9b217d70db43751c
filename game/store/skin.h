// One entry of the skin catalogue: a local skin (ids 0..4, bought with backend coins) or a
// collectible the player owns on the backend (ids 5 and up, always available, free).
#pragma once

#include <cstdint>
#include <string>

namespace game {

// Ids below this are the local skins; from here on the backend's collectibles.
inline constexpr int kFirstBackendSkinId = 5;

struct Skin {
  int id = 0;
  bool isAvailable = false;  // the player may select it
  int price = 0;             // backend coins for a local skin; 0 for backend skins
  std::string sprite;        // sprite key of its picture

  bool IsBackendSkin() const { return id >= kFirstBackendSkinId; }

  // Available when it is a backend skin or its id is among the player's skins.
  void LoadState();
  // Makes it the selected skin (the player data refuses a local skin that is not owned).
  void SelectThis() const;
  // True when the selected id, wrapped into the catalogue's size, is this id.
  bool IsSelected() const;
  // An Exp purchase: false when the Exp balance is below the price; otherwise pays and reloads the
  // state. (The store buys with backend coins instead.)
  bool TryToBuy();
};

}  // namespace game
