// The store screen: a row of cards, one per catalogue skin, that glide so the picked card sits in
// the middle; next / previous buttons and swipes move the pick (wrapping at both ends), and the
// main button selects an available skin or starts buying a local one. The picked index is kept in
// the preferences ("storeSkin_Picked") across visits and runs; since the catalogue is sorted by
// id and ids are consecutive, a card's index is its skin's id.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class AllertMessageController;
class SkinHolder;
class SkinStoreIndicator;

class StoreController : public engine::Component {
 public:
  enum class Allert { PurchaseSuccess = 0, PurchaseFailed = 1 };

  SkinHolder* skinHolder = nullptr;                 // SkinHolder::Instance, taken on the first frame
  engine::Ref<engine::SceneObject> canvas;          // the cards are placed under it
  AllertMessageController* canvasAllert = nullptr;  // on this object, taken on the first frame
  engine::Template skinIndicator;                   // one card
  SkinStoreIndicator* currentIndicator = nullptr;
  engine::Ref<engine::Text> ButtonSelector;     // the main button's label
  std::vector<SkinStoreIndicator*> indicators;  // in id order

  void CreateIndicators();
  void RefreshIndicators();
  void GetCurrentIndicator();
  void SkinNext();
  void SkinPrevious();
  void SkinSelect();
  void AllertShow(Allert allert);
  void AllertHide();

  // The card being shown, kept inside the catalogue (a pick saved with more skins wraps around).
  int PickedIndex() const;

  void OnFirstFrame() override;

 private:
  void Browse(int step);
};

}  // namespace game
