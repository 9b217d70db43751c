// A marker component for the settings screen's sliders; it has no behaviour of its own.
#pragma once

#include "engine/core/component.h"

class SliderController : public engine::Component {};
