/*
 * Chooses one of three pictures from the stored screen-shape class, once on the first frame, so a
 * class stored later does not change the image; an object without an image is left alone.
 */
#include "game/settings/image_device_manager_ui.h"

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "game/settings/settings_global.h"

void ImageDeviceManagerUI::OnFirstFrame() {
  engine::Image* image = Object().GetComponent<engine::Image>();
  if (!image) return;
  switch (SettingsGlobal::GetCurrentDeviceType()) {
    case SettingsGlobal::DeviceType::iPad:
      image->sprite = spriteIPad;
      break;
    case SettingsGlobal::DeviceType::iPhoneClassic:
      image->sprite = spriteIPhoneClassic;
      break;
    case SettingsGlobal::DeviceType::iPhoneModern:
      image->sprite = spriteIPhoneModern;
      break;
  }
}
