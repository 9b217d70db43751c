/*
 * Polls the first touch each frame and remembers where it began; on release only the two x
 * positions are compared, so neither distance nor vertical travel plays a part.
 */
#include "game/store/swipe.h"

#include "engine/input/input.h"
#include "game/store/store_controller.h"

namespace game {

void Swipe::EveryFrame() {
  if (engine::Input::touchCount() < 1) return;
  const engine::Touch& touch = engine::Input::GetTouch(0);
  if (touch.phase == engine::TouchPhase::Began) startTouchPos = touch.position;
  if (touch.phase == engine::TouchPhase::Ended) {
    endTouchPos = touch.position;
    if (storeController == nullptr) return;
    if (endTouchPos.x < startTouchPos.x) storeController->SkinNext();
    if (endTouchPos.x > startTouchPos.x) storeController->SkinPrevious();
  }
}

}  // namespace game
