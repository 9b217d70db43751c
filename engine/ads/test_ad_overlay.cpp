/*
 * Builds the object tree of a full-screen ad and runs its countdown. Creation returns an overlay
 * whose callbacks are still empty; the caller assigns them afterwards, and they are looked up only
 * when a touch or a frame needs them. Each frame takes real time off the remaining seconds until
 * the end is reported once. Closing destroys the whole tree and then reports it, whether or not
 * the countdown has ended.
 */
#include "engine/ads/test_ad_overlay.h"

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ads {

namespace {

// Above the game's canvases and the SDK's popups.
constexpr int kOverlaySortingOrder = 1000;

// Anchors are fractions of the parent. With anchors {0, 0} and {1, 1} and zero size the object
// fills its parent; with both anchors equal, size is the object's own size and position its offset
// from that point.
RectTransform& Place(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
  auto& rect = object.AddComponent<RectTransform>();
  rect.SetAnchors(anchorMin, anchorMax);
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

// The label fills its parent, so the parent's rectangle decides where the text sits. It takes no
// touches itself.
Text& MakeText(World& world, SceneObject& parent, const std::string& name, const std::string& text,
               int size) {
  SceneObject& object = world.CreateObject(name, &parent.transform);
  Place(object, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& label = object.AddComponent<Text>();
  label.text = text;
  label.fontSize = size;
  label.bold = true;
  label.alignment = TextAnchor::MiddleCenter;
  label.wrap = false;
  label.raycastTarget = false;
  return label;
}

}  // namespace

TestAdOverlay& TestAdOverlay::Create(World& world, double seconds) {
  SceneObject& root = world.CreateObject(kObjectName);
  root.AddComponent<Canvas>().sortingOrder = kOverlaySortingOrder;
  auto& scaler = root.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // Sizes below are units of a 540 x 960 portrait layout. On a 1080 x 1920 screen both ratios are
  // 2, so the 64-unit close button covers 128 pixels.
  scaler.referenceResolution = {540, 960};
  scaler.matchWidthOrHeight = 0.5f;
  root.AddComponent<RectTransform>().StretchToParent();
  world.KeepAcrossScenes(root);
  auto& overlay = root.AddComponent<TestAdOverlay>();
  overlay.remaining = seconds;

  // The ad itself: the whole screen, and a touch on it is a click on the ad.
  SceneObject& art = world.CreateObject("AdArt", &root.transform);
  Place(art, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& image = art.AddComponent<Image>();
  image.sprite = "ad_overlay";
  auto& artButton = art.AddComponent<Button>();
  artButton.targetGraphic = &image;
  artButton.colors.pressedColor = Color::White();
  // The listeners hold a handle instead of a pointer and test it on each click, so a click that
  // arrives after the overlay is gone does nothing.
  Ref<TestAdOverlay> self(overlay);
  artButton.onClick.AddListener([self] {
    if (TestAdOverlay* o = self.Get(); o && o->onClicked) o->onClicked();
  });

  // What the ad shows: a title and a line, like a house advertisement.
  SceneObject& card = world.CreateObject("AdCard", &root.transform);
  Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {440, 260});
  card.AddComponent<Image>().color = {0, 0, 0, 0.35f};
  SceneObject& logo = world.CreateObject("AdLogo", &card.transform);
  Place(logo, {0.5f, 0}, {0.5f, 0}, {0, 70}, {110, 110});
  auto& logoImage = logo.AddComponent<Image>();
  logoImage.sprite = "logo";
  logoImage.raycastTarget = false;
  SceneObject& title = world.CreateObject("AdTitle", &card.transform);
  Place(title, {0.5f, 1}, {0.5f, 1}, {0, -95}, {420, 50});
  MakeText(world, title, "Text", "Test advertisement", 34);
  SceneObject& line = world.CreateObject("AdLine", &card.transform);
  Place(line, {0.5f, 1}, {0.5f, 1}, {0, -45}, {420, 40});
  MakeText(world, line, "Text", "Watch to the end for your reward", 22).bold = false;

  SceneObject& badge = world.CreateObject("AdBadge", &root.transform);
  Place(badge, {0, 0}, {0, 0}, {70, 40}, {100, 44});
  badge.AddComponent<Image>().color = {0, 0, 0, 0.55f};
  MakeText(world, badge, "Text", "Ad", 26);

  SceneObject& counter = world.CreateObject("AdCountdown", &root.transform);
  Place(counter, {0.5f, 1}, {0.5f, 1}, {0, -80}, {360, 64});
  counter.AddComponent<Image>().color = {0, 0, 0, 0.55f};
  overlay.countdownText = &MakeText(world, counter, "Text", "", 32);

  SceneObject& close = world.CreateObject("AdCloseButton", &root.transform);
  Place(close, {1, 0}, {1, 0}, {-50, 40}, {64, 64});
  auto& closeBack = close.AddComponent<Image>();
  closeBack.sprite = "icon_close";
  auto& closeButton = close.AddComponent<Button>();
  closeButton.targetGraphic = &closeBack;
  closeButton.onClick.AddListener([self] {
    if (TestAdOverlay* o = self.Get()) o->Close();
  });
  overlay.closeButton = &closeButton;
  // Fills the label now, as it was created empty and would otherwise stay blank until the first
  // frame.
  overlay.ShowRemaining();
  return overlay;
}

void TestAdOverlay::EveryFrame() {
  if (finished) return;
  // Real time: ads play while the game stands still.
  remaining -= Time::UnscaledDeltaTime();
  if (remaining <= 0) {
    remaining = 0;
    // Set before the callback, so later frames return at the top and the end is reported once.
    finished = true;
    if (onFinished) onFinished();
  }
  ShowRemaining();
}

void TestAdOverlay::ShowRemaining() {
  Text* label = countdownText.Get();
  if (!label) return;
  // Rounding up keeps a started second visible: 4.2 left shows 5, and 0.3 left still shows 1.
  label->text = finished ? std::string("Reward granted")
                         : "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining)));
}

void TestAdOverlay::Close() {
  // The callback moves to a local because destroying the object can take this component and its
  // members with it. Clearing the member also means a second Close reports nothing. No member may
  // be touched after Destroy.
  std::function<void()> closed = std::move(onClosed);
  onClosed = nullptr;
  GetWorld().Destroy(&Object());
  if (closed) closed();
}

}  // namespace engine::ads
