/*
 * Builds UI objects by layering small factories: a canvas is a root object, and everything else is
 * a child made through MakeElement, which supplies the object and its RectTransform. The other
 * makers add an Image, Text or Button to that child and set sprite, colour and touch behaviour.
 * Each works at once on the live world and keeps no state here, so a parent must exist before its
 * children.
 */
#include "app/scenes/ui_kit.h"
#include "game/content/art/art_keys.h"

#include <utility>

#include "game/settings/canvas_scaler_by_screen_size.h"

namespace app::ui {

using engine::Vec2;

engine::Canvas& MakeCanvas(engine::World& world, std::string name, int sortingOrder) {
  engine::SceneObject& object = world.CreateObject(std::move(name));
  auto& canvas = object.AddComponent<engine::Canvas>();
  canvas.sortingOrder = sortingOrder;
  FitCanvasToScreen(object);
  return canvas;
}

// Adds new components on each call, so call it once per canvas; one from MakeCanvas has already
// been through it.
void FitCanvasToScreen(engine::SceneObject& canvas) {
  auto& scaler = canvas.AddComponent<engine::CanvasScaler>();
  scaler.uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = kReferenceResolution;
  // The reference width follows the screen's, so matching the width keeps one canvas unit per
  // logical pixel; the logical screen always holds the reference (app/presentation/screen_fit.h),
  // so other window shapes get more room around the layout and never cut it.
  scaler.matchWidthOrHeight = 0;
  auto& fit = canvas.AddComponent<CanvasScalerByScreenSize>();
  fit.fixedHeight = kReferenceResolution.y;
}

engine::RectTransform& MakeElement(engine::SceneObject& parent, std::string name, Vec2 position, Vec2 size) {
  engine::SceneObject& object = parent.GetWorld().CreateObject(std::move(name), &parent.transform);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

// The zero position and size are only starting values, since StretchToParent then makes the rect
// cover the parent.
engine::RectTransform& MakeStretched(engine::SceneObject& parent, std::string name) {
  auto& rect = MakeElement(parent, std::move(name), {0, 0}, {0, 0});
  rect.StretchToParent();
  return rect;
}

engine::Image& MakeBackdrop(engine::SceneObject& parent, std::string name, engine::Color color) {
  auto& image = MakeStretched(parent, std::move(name)).Object().AddComponent<engine::Image>();
  image.color = color;
  return image;
}

void MakeGameHeader(engine::SceneObject& screen) {
  // With +y down, the logo spans y -375 to -225 and the title -225 to -155: they touch without
  // overlapping, so resizing one means moving the other.
  MakeIcon(screen, "Logo", game::art::keys::kLogo, {0, -300}, {150, 150});
  MakeLabel(screen, "GameTitle", "Switchback", {0, -190}, {480, 70}, 56).bold = true;
}

engine::Image& MakeScreenBackground(engine::SceneObject& parent) {
  // The far picture with the near one at 70 % over it, laid together once: one opaque copy.
  engine::Image& backdrop = MakeBackdrop(parent, "Background", engine::Color::White());
  backdrop.sprite = game::art::keys::kBackgroundMenu;
  // Undoes the touch blocking a backdrop normally has, as this one is only a picture.
  backdrop.raycastTarget = false;
  return backdrop;
}

engine::Image& MakePanel(engine::SceneObject& parent, std::string name, Vec2 size, PanelStyle style,
                         Vec2 position) {
  auto& image = MakeElement(parent, std::move(name), position, size).Object().AddComponent<engine::Image>();
  image.sprite = style == PanelStyle::Dark ? game::art::keys::kPanel : game::art::keys::kPopup;
  // Slicing keeps the sprite's corners undistorted at whatever size the caller asks for.
  image.type = engine::Image::Type::Sliced;
  return image;
}

engine::Text& MakeLabel(engine::SceneObject& parent, std::string name, std::string text, Vec2 position,
                        Vec2 size, int fontSize, PanelStyle onPanel, engine::TextAnchor alignment) {
  auto& label = MakeElement(parent, std::move(name), position, size).Object().AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.alignment = alignment;
  // The style names the surface, not the text: Light gives dark text. Callers can still overwrite
  // the colour through the returned reference.
  label.color = onPanel == PanelStyle::Dark ? kTextLight : kTextDark;
  label.raycastTarget = false;
  return label;
}

engine::Button& MakeButton(engine::SceneObject& parent, std::string name, std::string caption, Vec2 position,
                           Vec2 size, ButtonStyle style) {
  engine::SceneObject& object = MakeElement(parent, std::move(name), position, size).Object();
  auto& back = object.AddComponent<engine::Image>();
  back.sprite = style == ButtonStyle::Primary ? game::art::keys::kButton : game::art::keys::kButtonAlt;
  back.type = engine::Image::Type::Sliced;
  auto& button = object.AddComponent<engine::Button>();
  button.targetGraphic = &back;
  // The caption box is 12 units narrower on each side: a 300 x 84 button gives 276 x 72, raised by
  // 2. ButtonCaption finds this child by the name "Text", so keep both in step.
  auto& label = MakeLabel(object, "Text", std::move(caption), {0, -2}, {size.x - 24, size.y - 12},
                          kCaptionSize, PanelStyle::Light);
  label.bold = true;
  label.wrap = false;
  return button;
}

// Gives null when the button has no "Text" child or that child carries no Text component, so check
// before use.
engine::Text* ButtonCaption(const engine::Button& button) {
  engine::SceneObject* text = button.Object().FindChild("Text");
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

engine::Image& MakeIcon(engine::SceneObject& parent, std::string name, std::string_view sprite, Vec2 position,
                        Vec2 size) {
  auto& image = MakeElement(parent, std::move(name), position, size).Object().AddComponent<engine::Image>();
  image.sprite = sprite;
  // The size acts as a bounding box: a picture twice as wide as high fills only 44 x 22 of a 44 x
  // 44 icon.
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

}  // namespace app::ui
