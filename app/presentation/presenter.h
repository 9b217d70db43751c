// What the player sees and touches: the window (or the offscreen frame of a headless run), the
// generated art, the UI runtime, and screenshots. Installs itself into the world's frame: window
// events and input at the start of a frame, drawing in the draw hook.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/presentation/frame_painter.h"
#include "app/presentation/frame_signature.h"
#include "engine/core/generated_cache.h"
#include "engine/core/world.h"
#include "engine/render/art/art_library.h"
#include "engine/render/gfx/graphics_device.h"
#include "engine/render/scene/scene_renderer.h"
#include "engine/ui/ui_runtime.h"
#include "game/content/art/game_art.h"

namespace app {

struct PresenterOptions {
  bool headless = false;
  std::filesystem::path screenshot;               // written when the run ends (and the pattern for -every)
  double screenshotEvery = 0;                     // seconds of the game's clock between numbered shots
  std::filesystem::path screenshotFolder;         // where F12 writes its shots
  std::filesystem::path generatedFolder;          // where painted pictures are kept (empty: not kept)
  std::optional<std::pair<int, int>> windowSize;  // the window's size (headless: the frame's shape)
};

// Pixels of art per world unit: the game's sprites are painted at this density.
inline constexpr float kArtPixelsPerUnit = 100;

class Presenter {
 public:
  // Opens the window or offscreen frame and builds the art. Null with `error` when no window can
  // be opened (for example, no display: the message suggests --headless).
  static std::unique_ptr<Presenter> Create(engine::World& world, const PresenterOptions& options,
                                           std::string& error);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  engine::GraphicsDevice& Device() { return *device_; }
  engine::UiRuntime& Ui() { return *ui_; }
  // Draws the current state once more and saves it as a PNG.
  bool CaptureNow(const std::filesystem::path& file);
  // Called when the run ends: writes the --screenshot file, if one was asked for.
  void Finish();
  int ScreenshotsTaken() const { return shots_; }

 private:
  Presenter(engine::World& world, PresenterOptions options);
  void OnFrameStart();
  void Draw(bool present);
  // Collects this frame's world and UI draw lists and paints them (the frame stays open). With
  // `onlyWhenChanged`, a frame whose picture is the one painted last is not painted: false.
  bool PaintFrame(bool onlyWhenChanged = false);
  // The art's textures, made before the first frame is painted (a headless run that never paints
  // never reads the pictures' pixels).
  void EnsureArt();
  std::filesystem::path NumberedShot(int index) const;

  engine::World& world_;
  PresenterOptions options_;
  std::unique_ptr<engine::GraphicsDevice> device_;
  std::optional<engine::GeneratedCache> generated_;
  std::unique_ptr<game::art::GameArtSupply> artSupply_;
  engine::art::ArtLibrary art_;
  std::unique_ptr<FramePainter> painter_;
  std::unique_ptr<engine::UiRuntime> ui_;
  engine::SceneRenderer sceneRenderer_;
  engine::World::HookId frameHook_ = 0;
  double nextShotAt_ = 0;
  RepaintGate repaint_;
  int shotIndex_ = 0;
  int shots_ = 0;
  bool wantF12_ = false;
  bool minimised_ = false;
};

}  // namespace app
