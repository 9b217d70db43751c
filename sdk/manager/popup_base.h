// The base of the SDK's popups. ShowPopup takes a list of values of any type (each popup reads the
// ones it knows); HidePopup removes the popup's own scene object at the end of the frame.
#pragma once

#include <any>
#include <vector>

#include "engine/core/component.h"

namespace OrvikSDK {

class PopupBase : public engine::Component {
 public:
  using Variables = std::vector<std::any>;

  virtual void ShowPopup(const Variables& /*variables*/) {}
  virtual void HidePopup();
};

}  // namespace OrvikSDK
