// The rate button: opens the studio's store link in the system's browser or store.
#pragma once

#include <string>

#include "engine/core/component.h"

class RateUsController : public engine::Component {
 public:
  std::string link;  // the studio's store link (a deployment setting)

  void Open();
};
