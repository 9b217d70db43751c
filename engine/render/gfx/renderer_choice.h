// Which renderer draws the window. A GPU renderer where the machine has a GPU driver; SDL's
// software renderer where the OpenGL stack would itself be a software rasteriser: that stack costs
// more than 100 MB of memory and draws a small 2D frame no faster than the software renderer.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// A kernel GPU driver that draws on real hardware (or passes drawing to the host's GPU), by the
// name of the driver behind a render node ("i915", "amdgpu", "virtio_gpu"); false for the
// virtual ones that draw in memory ("vgem", "vkms").
bool IsHardwareGpuDriver(std::string_view driver);

// True when a render node under `sysClassDrm` (normally /sys/class/drm) is served by a hardware
// GPU driver.
bool HasHardwareRenderNode(const std::filesystem::path& sysClassDrm = "/sys/class/drm");

// An OpenGL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa Intel(R) UHD ...") that
// names a software rasteriser.
bool IsSoftwareRasteriser(std::string_view glRenderer);

}  // namespace engine
