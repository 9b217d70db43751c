// Where an F12 screenshot goes: named after the local time to the second
// ("switchback-20270102-093005.png"), with "-2", "-3", ... added when shots of the same second are
// already in the folder, so a second press never overwrites the first.
#pragma once

#include <ctime>
#include <filesystem>

namespace app {

std::filesystem::path FreeScreenshotPath(const std::filesystem::path& folder, std::time_t when);

}  // namespace app
