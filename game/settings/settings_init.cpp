#include "game/settings/settings_init.h"

#include "engine/core/application.h"
#include "engine/input/screen.h"
#include "game/settings/settings_global.h"

void SettingsInit::OnCreate() {
  // The safe area of a desktop window is all of it.
  SettingsGlobal::RecogniseDeviceType(engine::Screen::Width(), engine::Screen::Height());
  engine::Application::SetTargetFrameRate(targetFrameRate);
  engine::Application::SetVSyncCount(1);
}
