// Building blocks for the game's screens, so every screen shares one look: a canvas scaled from a
// 540 x 960 reference, dark panels and light popups on sliced sprites, labels, buttons with a
// caption child, and icons. Positions are canvas units from the parent's centre (+y down); sizes
// are canvas units. Every function returns the component a caller usually wires next.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace app::ui {

// The palette of the interface (text on dark panels, text on light popups, accents).
inline constexpr engine::Color kTextLight{0.96f, 0.95f, 0.92f, 1};
inline constexpr engine::Color kTextDark{0.18f, 0.16f, 0.22f, 1};
inline constexpr engine::Color kTextMuted{0.45f, 0.42f, 0.50f, 1};
inline constexpr engine::Color kBackdrop{0.05f, 0.04f, 0.09f, 0.72f};
inline constexpr engine::Color kScreenBack{0.10f, 0.09f, 0.17f, 1};

inline constexpr engine::Vec2 kReferenceResolution{540, 960};
inline constexpr engine::Vec2 kButtonSize{300, 84};
inline constexpr int kTitleSize = 40;
inline constexpr int kBodySize = 24;
inline constexpr int kCaptionSize = 30;

enum class PanelStyle { Dark, Light };          // "panel" or "popup"
enum class ButtonStyle { Primary, Secondary };  // "button" or "button_alt"

// A root object with a Canvas, a CanvasScaler and a CanvasScalerByScreenSize: one canvas unit per
// logical pixel whatever the window's shape (the logical screen always holds the 540 x 960
// reference, with more room around it on other shapes).
engine::Canvas& MakeCanvas(engine::World& world, std::string name, int sortingOrder = 0);
// The scalers of MakeCanvas, for canvases made otherwise.
void FitCanvasToScreen(engine::SceneObject& canvas);

// A child element with a RectTransform centred in its parent at `position` with `size`.
engine::RectTransform& MakeElement(engine::SceneObject& parent, std::string name, engine::Vec2 position,
                                   engine::Vec2 size);
// A child element that covers its parent (for screens and layers).
engine::RectTransform& MakeStretched(engine::SceneObject& parent, std::string name);

// A plain colour rectangle covering the parent; it catches touches, so what lies below is blocked.
engine::Image& MakeBackdrop(engine::SceneObject& parent, std::string name, engine::Color color = kBackdrop);
// The screens' night-sky background: the far and near layers of the round's sky, full screen.
engine::Image& MakeScreenBackground(engine::SceneObject& parent);
// The game's logo and name at the top of the sign-in, loader and menu screens: the same place on
// each, so nothing jumps when one screen follows the other.
void MakeGameHeader(engine::SceneObject& screen);

// A sliced panel ("panel" dark, "popup" light) centred at `position`.
engine::Image& MakePanel(engine::SceneObject& parent, std::string name, engine::Vec2 size,
                         PanelStyle style = PanelStyle::Dark, engine::Vec2 position = {0, 0});

// A text label; the colour defaults to what reads on `onPanel`.
engine::Text& MakeLabel(engine::SceneObject& parent, std::string name, std::string text,
                        engine::Vec2 position, engine::Vec2 size, int fontSize = kBodySize,
                        PanelStyle onPanel = PanelStyle::Dark,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A button on a sliced sprite with a centred caption child named "Text".
engine::Button& MakeButton(engine::SceneObject& parent, std::string name, std::string caption,
                           engine::Vec2 position, engine::Vec2 size = kButtonSize,
                           ButtonStyle style = ButtonStyle::Primary);
// The caption label of a button made by MakeButton.
engine::Text* ButtonCaption(const engine::Button& button);

// A picture that keeps its aspect, not catching touches.
engine::Image& MakeIcon(engine::SceneObject& parent, std::string name, std::string_view sprite,
                        engine::Vec2 position, engine::Vec2 size);

}  // namespace app::ui
