// Process-wide application facilities: frame pacing settings, the product's name and version, and
// quitting. The window layer turns focus and minimise events into World::SendAppPause.
#pragma once

#include <string>

namespace engine::Application {

int TargetFrameRate();  // frames per second the loop paces to (default 60)
void SetTargetFrameRate(int fps);
int VSyncCount();  // 0 = off, 1 = every vertical blank
void SetVSyncCount(int count);
const std::string& ProductName();
const std::string& Version();
void SetProductInfo(std::string name, std::string version);
// Ends the main loop after the current frame.
void Quit();
bool IsQuitRequested();
void ResetQuit();  // for tests that run several loops in one process
bool IsFocused();
void SetFocused(bool focused);

}  // namespace engine::Application
