#include "app/presentation/presenter.h"

#include "app/presentation/screen_fit.h"
#include "app/presentation/screenshot_name.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/core/application.h"
#include "engine/core/generated_cache.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/input/sdl_input.h"
#include "engine/render/art/runtime_pictures.h"

namespace app {

using namespace engine;

std::unique_ptr<Presenter> Presenter::Create(World& world, const PresenterOptions& options,
                                             std::string& error) {
  // A desktop window needs a display; without one say so plainly (a chosen SDL video driver,
  // such as a console one, is the player's call).
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!options.headless && !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    error = "no display was found (DISPLAY is not set); run with --headless to play without a window";
    log::Error("{}", error);
    return nullptr;
  }
  GraphicsOptions graphics;
  graphics.headless = options.headless;
  graphics.title = Application::ProductName();
  // The logical screen takes the window's shape (screen_fit.h).
  if (options.windowSize) {
    const PixelSize logical = LogicalSizeFor({options.windowSize->first, options.windowSize->second});
    graphics.width = logical.width;
    graphics.height = logical.height;
  }
  std::unique_ptr<GraphicsDevice> device = GraphicsDevice::Open(graphics, &error);
  if (!device) return nullptr;
  std::unique_ptr<Presenter> presenter(new Presenter(world, options));
  presenter->device_ = std::move(device);
  if (!options.generatedFolder.empty()) presenter->generated_.emplace(options.generatedFolder);
  presenter->artSupply_ =
      std::make_unique<game::art::GameArtSupply>(presenter->generated_ ? &*presenter->generated_ : nullptr);
  RegisterArtSprites(presenter->artSupply_->Shapes(), kArtPixelsPerUnit);
  if (!options.headless) presenter->EnsureArt();  // a window shows the first frame at once
  presenter->painter_ = std::make_unique<FramePainter>(*presenter->device_, presenter->art_);
  if (options.windowSize && !options.headless)
    presenter->device_->ResizeWindow(options.windowSize->first, options.windowSize->second);
  Screen::SetSize(presenter->device_->Width(), presenter->device_->Height());
  // Window events and raw input first, then the input and UI updates the runtime adds.
  Presenter* self = presenter.get();
  presenter->frameHook_ = world.AddFrameStartHook([self] { self->OnFrameStart(); });
  presenter->ui_ = std::make_unique<UiRuntime>(world);
  world.SetDrawHook([self] { self->Draw(true); });
  presenter->nextShotAt_ = options.screenshotEvery;
  return presenter;
}

Presenter::Presenter(World& world, PresenterOptions options) : world_(world), options_(std::move(options)) {}

Presenter::~Presenter() {
  world_.SetDrawHook(nullptr);
  world_.RemoveFrameStartHook(frameHook_);
  ui_.reset();
}

void Presenter::OnFrameStart() {
  const WindowEvents& events = device_->PollEvents();
  if (events.quit) Application::Quit();
  // Minimising is the desktop's "going to the background" (the app-pause event, on which the login
  // runs again); losing the focus only tells the screens (a round pauses), as the window stays up.
  if (events.minimised && !minimised_) {
    minimised_ = true;
    world_.SendAppPause(true);
  }
  if (events.restored && minimised_) {
    minimised_ = false;
    world_.SendAppPause(false);
  }
  if (events.focus_lost && Application::IsFocused()) {
    Application::SetFocused(false);
    world_.SendAppFocus(false);
  }
  if (events.focus_gained && !Application::IsFocused()) {
    Application::SetFocused(true);
    world_.SendAppFocus(true);
  }
  for (const SDL_Event& e : device_->RawEvents()) {
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
      if (e.key.keysym.sym == SDLK_F11) device_->ToggleFullscreen();
    }
  }
  // A window whose picture was lost or changed shape is painted again, changed or not.
  if (events.exposed || events.resized || events.restored) repaint_.Invalidate();
  // A window of another shape: the logical screen follows it, and the screens lay out again.
  if (events.resized && events.output_width > 0 && events.output_height > 0) {
    const PixelSize logical = LogicalSizeFor({events.output_width, events.output_height});
    if (logical.width != device_->Width() || logical.height != device_->Height()) {
      device_->SetLogicalSize(logical.width, logical.height);
      Screen::SetSize(logical.width, logical.height);
      log::Info("screen: {}x{} logical for a {}x{} window", logical.width, logical.height,
                events.output_width, events.output_height);
    }
  }
  FeedSdlEvents(device_->RawEvents());
}

bool Presenter::PaintFrame(bool onlyWhenChanged) {
  EnsureArt();
  for (const engine::art::ArtImage& picture : engine::art::RuntimePictures::TakePending()) {
    art_.Add(*device_, picture);
    repaint_.Invalidate();  // a picture the lists name by key may look different now
  }
  const auto& worldDraws = sceneRenderer_.Collect(world_);
  const DrawList& uiDraws = ui_->Collect();
  const std::uint64_t signature = FrameSignature(worldDraws, uiDraws, sceneRenderer_.ClearColor());
  if (!repaint_.ShouldPaint(signature) && onlyWhenChanged) return false;
  device_->BeginFrame(FramePainter::ToRgba8(sceneRenderer_.ClearColor()));
  painter_->PaintWorld(worldDraws);
  painter_->PaintUi(uiDraws);
  return true;
}

void Presenter::EnsureArt() {
  if (!artSupply_) return;
  art_.Build(*device_, artSupply_->Take());
  artSupply_.reset();
}

void Presenter::Draw(bool present) {
  // Nobody looks at a headless frame: draw one only when a screenshot is due, so a --fast run
  // spends its time on the game, not on painting pixels.
  const bool shotDue = options_.screenshotEvery > 0 && !options_.screenshot.empty() &&
                       world_.Time().unscaledTime + 1e-9 >= nextShotAt_;
  // F12 saves a screenshot, from the keyboard or from an input script (keys reach the input
  // facility either way), also in a headless run.
  if (present && Input::GetKeyDown("F12")) wantF12_ = true;
  if (options_.headless && present && !shotDue && !wantF12_) return;
  // A window that already shows this frame's picture keeps it: an idle screen costs no painting.
  const bool mustPaint = !present || shotDue || wantF12_ || options_.headless;
  if (!PaintFrame(!mustPaint)) return;
  if (present) {
    if (shotDue) {
      nextShotAt_ += options_.screenshotEvery;
      if (device_->SavePng(NumberedShot(++shotIndex_))) ++shots_;
    }
    if (wantF12_) {
      wantF12_ = false;
      std::error_code ec;
      std::filesystem::create_directories(options_.screenshotFolder, ec);
      const std::filesystem::path file = FreeScreenshotPath(options_.screenshotFolder, std::time(nullptr));
      if (device_->SavePng(file)) log::Info("screenshot saved: {}", file.string());
    }
  }
  device_->EndFrame();
}

bool Presenter::CaptureNow(const std::filesystem::path& file) {
  PaintFrame(false);
  bool ok = device_->SavePng(file);
  device_->EndFrame();
  if (ok) ++shots_;
  return ok;
}

void Presenter::Finish() {
  if (options_.screenshot.empty() || options_.screenshotEvery > 0) return;
  if (CaptureNow(options_.screenshot))
    log::Info("screenshot saved: {}", options_.screenshot.string());
  else
    log::Error("screenshot could not be written to {}", options_.screenshot.string());
}

std::filesystem::path Presenter::NumberedShot(int index) const {
  char number[16];
  std::snprintf(number, sizeof number, "-%04d", index);
  std::filesystem::path p = options_.screenshot;
  return p.parent_path() / (p.stem().string() + number + p.extension().string());
}

}  // namespace app
