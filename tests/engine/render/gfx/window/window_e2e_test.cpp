// Opens a real window on a private virtual X server and checks what reaches its back buffer.
#include "engine/render/gfx/graphics_device.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

// SDL loads the X and GL libraries at run time and unloads them when video closes; they keep a few
// allocations for the life of the process. Holding them loaded lets the leak checker name
// them, so their (not ours) allocations can be left out of its report.
const bool kXLibrariesHeld = [] {
  for (const char* lib : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
                          "libXfixes.so.3", "libXrender.so.1", "libxkbcommon.so.0", "libXss.so.1",
                          "libGL.so.1", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL);
  return true;
}();

}  // namespace
}  // namespace engine

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libXext.so\n"
         "leak:libXcursor.so\n"
         "leak:libXi.so\n"
         "leak:libXrandr.so\n"
         "leak:libxkbcommon.so\n"
         "leak:libdbus-1.so\n"
         "leak:libGL.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n";
}

namespace engine {
namespace {

class VirtualDisplay {
 public:
  VirtualDisplay() {
    // Xvfb picks a free display number and writes it to the pipe (-displayfd).
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    ready_ = !number.empty();
    const std::string name = ":" + number;
    const char* old = std::getenv("DISPLAY");
    saved_ = old != nullptr ? old : "";
    had_display_ = old != nullptr;
    setenv("DISPLAY", name.c_str(), 1);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (had_display_) {
      setenv("DISPLAY", saved_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  bool had_display_ = false;
  std::string saved_;
};

// Waits (briefly, in real time) for the window system to report a size change.
bool AwaitResize(GraphicsDevice& device) {
  for (int i = 0; i < 200; ++i) {
    if (device.PollEvents().resized) return true;
    SDL_Delay(10);
  }
  return false;
}

TEST(Window, DrawsLetterboxesResizesAndGoesFullscreen) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ready()) << "Xvfb did not start";
  // The software renderer keeps the test free of the GL driver (and its leak reports under ASan).
  setenv("SDL_RENDER_DRIVER", "software", 1);
  GraphicsOptions options;
  options.vsync = false;
  std::string error;
  auto device = GraphicsDevice::Open(options, &error);
  unsetenv("SDL_RENDER_DRIVER");
  ASSERT_NE(device, nullptr) << error;
  EXPECT_FALSE(device->Headless());

  const WindowEvents& first = device->PollEvents();
  EXPECT_EQ(first.output_width, 540);
  EXPECT_EQ(first.output_height, 960);
  device->BeginFrame(Rgba8::Hex(0x102030));
  device->FillRect({0, 0, 270, 480}, Rgba8::Hex(0xff0000));
  Bitmap frame;
  ASSERT_TRUE(device->ReadPixels(frame));
  EXPECT_EQ(frame.At(10, 10), Rgba8::Hex(0xff0000));
  EXPECT_EQ(frame.At(530, 950), Rgba8::Hex(0x102030));
  device->EndFrame();

  // A wider window: the portrait game area is centred between bars, scaled to the full height.
  device->ResizeWindow(1000, 960);
  ASSERT_TRUE(AwaitResize(*device));
  device->BeginFrame(Rgba8::Hex(0x102030));
  device->FillRect({0, 0, 540, 960}, Rgba8::Hex(0x00ff00));
  ASSERT_TRUE(device->ReadPixels(frame));
  EXPECT_EQ(frame.Width(), 1000);
  EXPECT_EQ(frame.At(500, 480), Rgba8::Hex(0x00ff00));
  EXPECT_EQ(frame.At(232, 480), Rgba8::Hex(0x00ff00));  // the game area spans x 230..770
  EXPECT_NE(frame.At(20, 480), Rgba8::Hex(0x00ff00));   // bar
  EXPECT_NE(frame.At(980, 480), Rgba8::Hex(0x00ff00));  // bar
  device->EndFrame();

  device->SetFullscreen(true);
  EXPECT_TRUE(device->Fullscreen());
  ASSERT_TRUE(AwaitResize(*device));
  EXPECT_EQ(device->PollEvents().output_height, 1024);
  device->SetFullscreen(false);
  EXPECT_FALSE(device->Fullscreen());
}

}  // namespace
}  // namespace engine
