/*
 * Checks how a real GPU is told from software drawing, using kernel driver names, OpenGL renderer
 * names and a render node search. The search runs on a made-up device tree in a temporary folder,
 * so the result does not depend on the host machine.
 */
#include "engine/render/gfx/renderer_choice.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace engine {
namespace {

// An empty driver name counts as no hardware.
TEST(RendererChoice, KernelDriversThatDrawOnAGpuAreTold) {
  const struct {
    const char* driver;
    bool hardware;
  } cases[] = {{"i915", true},  {"amdgpu", true}, {"nouveau", true},    {"virtio_gpu", true},
               {"vgem", false}, {"vkms", false},  {"simpledrm", false}, {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsHardwareGpuDriver(c.driver), c.hardware) << c.driver;
}

// The Radeon name also mentions LLVM, so that word alone must not mark a renderer as software.
TEST(RendererChoice, SoftwareRasterisersAreKnownByTheirOpenGlName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
               {"softpipe", true},
               {"Software Rasterizer", true},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
               {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
               {"virgl (Mesa Intel(R) Xe Graphics)", false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

// A /sys/class/drm of render and card nodes, each naming its driver as the kernel does.
TEST(RendererChoice, ARenderNodeOfAHardwareDriverIsFound) {
  // A card node does not count even with a hardware driver, and one hardware render node is enough
  // beside a virtual one.
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> nodes;  // node name, driver
    bool found;
  } cases[] = {
      {"no nodes", {}, false},
      {"a virtual render node", {{"renderD128", "vgem"}}, false},
      {"a card node only", {{"card0", "i915"}}, false},
      {"a hardware render node", {{"card0", "i915"}, {"renderD128", "i915"}}, true},
      {"a virtual and a hardware one", {{"renderD128", "vkms"}, {"renderD129", "amdgpu"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder folder;
    const auto drivers = folder.Path() / "bus" / "drivers";
    for (const auto& [node, driver] : c.nodes) {
      std::filesystem::create_directories(drivers / driver);
      std::filesystem::create_directories(folder.Path() / "drm" / node / "device");
      // The driver's name appears only as the last part of the link's target, so the search has to
      // follow or read the link.
      std::filesystem::create_directory_symlink(drivers / driver,
                                                folder.Path() / "drm" / node / "device" / "driver");
    }
    // Gives the case without nodes an empty folder; a missing folder is checked separately after
    // the loop.
    std::filesystem::create_directories(folder.Path() / "drm");
    EXPECT_EQ(HasHardwareRenderNode(folder.Path() / "drm"), c.found);
  }
  EXPECT_FALSE(HasHardwareRenderNode("/no/such/folder"));
}

}  // namespace
}  // namespace engine
