/*
 * Tells hardware drawing from software drawing in two separate ways: by the kernel driver behind
 * each render node, and by the renderer string OpenGL reports. Both compare against fixed name
 * lists, so an unlisted, non-empty name counts as hardware.
 */
#include "engine/render/gfx/renderer_choice.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace engine {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // Taking unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

bool IsHardwareGpuDriver(std::string_view driver) {
  if (driver.empty()) return false;
  constexpr std::string_view kInMemory[] = {"vgem", "vkms", "simpledrm", "simple-framebuffer"};
  return std::find(std::begin(kInMemory), std::end(kInMemory), driver) == std::end(kInMemory);
}

bool HasHardwareRenderNode(const std::filesystem::path& sysClassDrm) {
  std::error_code ec;
  // With `ec`, a directory that cannot be opened gives an empty range, so the result is false.
  for (const auto& entry : std::filesystem::directory_iterator(sysClassDrm, ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) != 0) continue;
    std::error_code link;
    // The link's last path component is the driver's name, such as "i915".
    const std::filesystem::path driver =
        std::filesystem::read_symlink(entry.path() / "device" / "driver", link);
    if (!link && IsHardwareGpuDriver(driver.filename().string())) return true;
  }
  return false;
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
  const std::string name = Lower(glRenderer);
  constexpr std::string_view kSoftware[] = {"llvmpipe", "softpipe", "software rasterizer",
                                            "swrast",   "swr",      "lavapipe"};
  // Substring search, because the name comes with version details around it.
  return std::any_of(std::begin(kSoftware), std::end(kSoftware),
                     [&name](std::string_view s) { return name.find(s) != std::string::npos; });
}

}  // namespace engine
