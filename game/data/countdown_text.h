// Small helpers shared by the energy and lives screens: the countdown label and the bar animations.
#pragma once

#include <chrono>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/slider.h"

// "{minutes:D<minuteDigits>}:{seconds:D<secondDigits>}" of a span's minute and second components
// (hours are not shown): 7 min 5 s with (2, 1) reads "07:5", with (2, 2) "07:05". A negative span
// shows its components with a minus sign ("-01:-5").
std::string CountdownText(std::chrono::seconds span, int minuteDigits, int secondDigits);

// Moves `slider` by `stepDelta` per step, `steps` times, waiting `stepSeconds` of scaled time before
// each step. `running` is set at the start and cleared at the end; the animation also ends after a
// step that finds it cleared by another animation.
engine::Routine AnimateSlider(engine::Ref<engine::Slider> slider, bool& running, int steps,
                              double stepSeconds, float stepDelta);
