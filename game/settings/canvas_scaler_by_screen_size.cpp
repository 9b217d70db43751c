/*
 * Looks up the camera and the canvas scaler once, on creation, then recomputes the reference
 * resolution every frame, so a resized window or a changed setting takes effect on the next one.
 */
#include "game/settings/canvas_scaler_by_screen_size.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"

void CanvasScalerByScreenSize::OnCreate() {
  if (engine::SceneObject* holder = GetWorld().Find("Main Camera"))
    if (engine::Camera* camera = holder->GetComponent<engine::Camera>()) camera_ = *camera;
  if (engine::CanvasScaler* scaler = Object().GetComponent<engine::CanvasScaler>()) scaler_ = *scaler;
  SetResolution();
}

void CanvasScalerByScreenSize::EveryFrame() {
  SetResolution();
}

// The percentages apply to fixed sizes too. With the default settings a 1080 x 1920 camera gives
// 1080 x 2436; a percentWidthValue of 50 would make the width 540.
engine::Vec2 CanvasScalerByScreenSize::ReferenceFor(int pixelWidth, int pixelHeight) const {
  float width = isFixWidth ? fixedWidth : static_cast<float>(pixelWidth);
  float height = isFixHeight ? fixedHeight : static_cast<float>(pixelHeight);
  if (percentWidth) width = width / 100 * percentWidthValue;
  if (percentHeight) height = height / 100 * percentHeightValue;
  return {width, height};
}

void CanvasScalerByScreenSize::SetResolution() {
  // Screens without a camera of their own (menus) measure the screen the camera would.
  const engine::Camera* camera = camera_.Get();
  const int width = camera ? camera->PixelWidth() : engine::Screen::Width();
  const int height = camera ? camera->PixelHeight() : engine::Screen::Height();
  resolution = ReferenceFor(width, height);
  // Without a scaler the result is still kept in `resolution`.
  if (engine::CanvasScaler* scaler = scaler_.Get()) scaler->referenceResolution = resolution;
}
