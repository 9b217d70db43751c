// The payment popups' animator: a short pop-in ("Show"), a resting state, and on the trigger "Close"
// a shrink and fade whose last moment sends the event "HidePopup". After a successful payment the
// closing plays the congratulation sound first (event "PlayCongratsSound"), chosen by the integer
// parameter "Status" (2 = Successful).
#pragma once

#include <memory>

#include "engine/render/scene/animator.h"

namespace OrvikSDK {

inline constexpr float kPopupShowSeconds = 0.25f;
inline constexpr float kPopupCloseSeconds = 0.3f;

std::shared_ptr<const engine::AnimatorController> PopupAnimatorController();

}  // namespace OrvikSDK
