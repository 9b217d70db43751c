// Shows the picture of the device's screen-shape class on its own image.
#pragma once

#include <string>

#include "engine/core/component.h"

class ImageDeviceManagerUI : public engine::Component {
 public:
  std::string spriteIPhoneClassic;
  std::string spriteIPhoneModern;
  std::string spriteIPad;

  void OnFirstFrame() override;
};
