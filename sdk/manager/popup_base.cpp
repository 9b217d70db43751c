/*
 * Closes a popup by destroying the object that carries it.
 */
#include "sdk/manager/popup_base.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace OrvikSDK {

void PopupBase::HidePopup() {
  GetWorld().Destroy(&Object());
}

}  // namespace OrvikSDK
