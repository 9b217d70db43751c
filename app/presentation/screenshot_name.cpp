/*
 * Names a screenshot after the given moment in local time, then counts up from -2 until the folder
 * has no such file; a failed existence check counts as free.
 */
#include "app/presentation/screenshot_name.h"

#include <string>
#include <system_error>

namespace app {

std::filesystem::path FreeScreenshotPath(const std::filesystem::path& folder, std::time_t when) {
  char stamp[32];
  std::tm local{};
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "switchback-%Y%m%d-%H%M%S", &local);
  std::filesystem::path file = folder / (std::string(stamp) + ".png");
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return file;
}

}  // namespace app
