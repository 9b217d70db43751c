/*
 * Builds small canvases of images, raw images and text, has UiRenderer::Collect() turn them into a
 * DrawList and checks the commands that come out. The tests cover drawing order, what is left out,
 * what a command carries in screen pixels, tinting, storage reuse and rotation. A command points
 * back to the graphic it came from, which is how the helpers get from commands to object names.
 * Collect() refills the list, so a command needed after the next call has to be copied.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using test_support::UiFixture;
using ::testing::ElementsAre;

class DrawListTest : public UiFixture {
 protected:
  // Sources of the commands, by object name, in drawing order.
  std::vector<std::string> Order() {
    renderer.Collect(world, list);
    std::vector<std::string> names;
    for (const DrawCommand& c : list.commands)
      names.push_back(c.source->Object().Name());
    return names;
  }

  UiRenderer renderer;
  DrawList list;
};

TEST_F(DrawListTest, CanvasesGoBySortingOrderAndObjectsByHierarchy) {
  SceneObject& top = MakeCanvas("Top", 5);
  SceneObject& main = MakeCanvas("Main", 0);
  SceneObject& also = MakeCanvas("AlsoZero", 0);  // same order as Main: scene order decides
  MakeImage("PopupBack", top, {0, 0, 10, 10});
  Image& panel = MakeImage("Panel", main, {0, 0, 10, 10});
  MakeImage("PanelChild", panel.Object(), {0, 0, 10, 10});
  MakeImage("Sibling", main, {0, 0, 10, 10});
  MakeImage("Other", also, {0, 0, 10, 10});
  EXPECT_THAT(Order(), ElementsAre("Panel", "PanelChild", "Sibling", "Other", "PopupBack"));
  // The next Collect() picks the new order up by itself; -1 puts this canvas before both zeros.
  top.GetComponent<Canvas>()->sortingOrder = -1;
  EXPECT_THAT(Order(), ElementsAre("PopupBack", "Panel", "PanelChild", "Sibling", "Other"));
}

TEST_F(DrawListTest, ACanvasInsideAnotherIsPartOfItAndACanvasUnderAPlainObjectIsARoot) {
  SceneObject& holder = world.CreateObject("Managers");  // not UI
  SceneObject& outer = world.CreateObject("Outer", &holder.transform);
  outer.AddComponent<Canvas>().sortingOrder = 0;
  SceneObject& first = MakeImage("First", outer, {0, 0, 10, 10}).Object();
  // The nested canvas hangs below First, so InInner is drawn right after First and before Last. If
  // its order of 99 counted, InInner would come after OnLater.
  SceneObject& inner = MakeElement("Inner", first, {5, 5, 10, 10});
  inner.AddComponent<Canvas>().sortingOrder = 99;  // nested: its order is not used
  MakeImage("InInner", inner, {0, 0, 4, 4});
  MakeImage("Last", outer, {0, 0, 10, 10});
  SceneObject& later = MakeCanvas("Later", 1);
  MakeImage("OnLater", later, {0, 0, 10, 10});
  EXPECT_THAT(Order(), ElementsAre("First", "InInner", "Last", "OnLater"));
  EXPECT_EQ(list.commands[1].dest, (UiRect{5, 5, 4, 4}));  // laid out inside its parent element
}

// Elements are hidden here for different reasons: a disabled component, a clear colour, a fill of
// zero, no text. Panel and Child show that visible elements still get through.
TEST_F(DrawListTest, HiddenThingsAreLeftOut) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Image& panel = MakeImage("Panel", canvas, {0, 0, 10, 10});
  MakeImage("Child", panel.Object(), {0, 0, 10, 10});
  Image& off = MakeImage("Off", canvas, {0, 0, 10, 10});
  off.SetEnabled(false);
  MakeImage("Clear", canvas, {0, 0, 10, 10}).color = Color::Clear();
  Image& empty = MakeImage("EmptyFill", canvas, {0, 0, 10, 10});
  empty.sprite = "ring";
  empty.type = Image::Type::Filled;
  empty.fillAmount = 0;
  MakeElement("Blank", canvas, {0, 0, 10, 10}).AddComponent<Text>();  // no text
  EXPECT_THAT(Order(), ElementsAre("Panel", "Child"));
  // Child is not switched off itself but is left out along with its parent.
  panel.Object().SetActive(false);
  EXPECT_THAT(Order(), ElementsAre());
}

TEST_F(DrawListTest, CommandsCarryWhatTheAdapterNeeds) {
  // At scale 2 positions, sizes and the font size double: (10, 20, 30, 40) becomes (20, 40, 60,
  // 80), and size 30 text becomes 60.
  Screen::SetSize(1080, 1920);  // scale 2
  SceneObject& canvas = MakeCanvas("Canvas");
  Image& plain = MakeImage("Plain", canvas, {10, 20, 30, 40});
  plain.color = {0.5f, 0.5f, 0.5f, 1};
  Image& frame = MakeImage("Frame", canvas, {0, 0, 100, 50});
  frame.sprite = "panel";
  frame.type = Image::Type::Sliced;
  Image& timer = MakeImage("Timer", canvas, {0, 0, 64, 64});
  timer.sprite = "ring";
  timer.type = Image::Type::Filled;
  timer.fillAmount = 1.7f;  // read clamped
  timer.preserveAspect = true;
  auto& sky = MakeElement("Sky", canvas, {0, 0, 540, 960}).AddComponent<RawImage>();
  sky.texture = "clouds";
  // Handed on unchanged, neither scaled nor clamped: a texture rectangle may start outside 0 to 1.
  sky.uvRect = {0.25f, -1.5f, 1, 2};
  auto& label = MakeElement("Label", canvas, {0, 0, 200, 40}).AddComponent<Text>();
  label.text = "Best score: 12";
  label.fontSize = 30;
  label.bold = true;
  label.alignment = TextAnchor::MiddleCenter;
  label.wrap = false;
  label.color = {1, 1, 0, 1};

  renderer.Collect(world, list);
  ASSERT_EQ(list.commands.size(), 5u);
  const DrawCommand& r = list.commands[0];
  EXPECT_EQ(r.kind, DrawKind::Rect);
  EXPECT_EQ(r.dest, (UiRect{20, 40, 60, 80}));
  EXPECT_EQ(r.color, (Color{0.5f, 0.5f, 0.5f, 1}));
  const DrawCommand& s = list.commands[1];
  EXPECT_EQ(s.kind, DrawKind::Sliced);
  EXPECT_EQ(s.key, "panel");
  EXPECT_FLOAT_EQ(s.pixelScale, 2);
  const DrawCommand& f = list.commands[2];
  EXPECT_EQ(f.kind, DrawKind::Filled);
  EXPECT_EQ(f.fill, DrawFill::Radial);
  EXPECT_FLOAT_EQ(f.fillAmount, 1);
  EXPECT_TRUE(f.preserveAspect);
  const DrawCommand& raw = list.commands[3];
  EXPECT_EQ(raw.kind, DrawKind::Sprite);
  EXPECT_EQ(raw.key, "clouds");
  EXPECT_EQ(raw.uv, (UiRect{0.25f, -1.5f, 1, 2}));
  EXPECT_EQ(raw.dest, (UiRect{0, 0, 1080, 1920}));
  const DrawCommand& t = list.commands[4];
  EXPECT_EQ(t.kind, DrawKind::Text);
  EXPECT_EQ(t.text, "Best score: 12");
  // The list borrows the label's characters, so the label has to stay alive with its text
  // unchanged for as long as the command is used.
  EXPECT_EQ(t.text.data(), label.text.data());  // a view, not a copy
  EXPECT_FLOAT_EQ(t.textStyle.size, 60);
  EXPECT_TRUE(t.textStyle.bold);
  EXPECT_FALSE(t.textStyle.wrap);
  EXPECT_EQ(t.textStyle.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(t.color, (Color{1, 1, 0, 1}));
}

TEST_F(DrawListTest, AnimationsTintGraphicsThroughTheirColour) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Text& label = MakeElement("Label", canvas, {0, 0, 100, 20}).AddComponent<Text>();
  label.text = "Go";
  // Looked up by the Graphic base and cast across to Tintable, so the tint is set without knowing
  // that the element is a Text.
  Tintable* tintable = dynamic_cast<Tintable*>(label.Object().GetComponent<Graphic>());
  ASSERT_NE(tintable, nullptr);
  tintable->SetTint({0, 1, 0, 0.5f});
  renderer.Collect(world, list);
  EXPECT_EQ(list.commands.at(0).color, (Color{0, 1, 0, 0.5f}));
  // The tint is the label's own colour, so setting it replaces that colour and does not multiply
  // into it.
  EXPECT_EQ(tintable->Tint(), label.color);
}

TEST_F(DrawListTest, ScrollingARawImageMovesItsTextureRectangle) {
  SceneObject& canvas = MakeCanvas("Canvas");
  auto& sky = MakeElement("Sky", canvas, {0, 0, 540, 960}).AddComponent<RawImage>();
  sky.texture = "clouds";
  sky.uvRect.y += 0.1f;
  renderer.Collect(world, list);
  EXPECT_FLOAT_EQ(list.commands.at(0).uv.y, 0.1f);
}

TEST_F(DrawListTest, ASteadyUiReusesItsStorage) {
  SceneObject& canvas = MakeCanvas("Canvas");
  for (int i = 0; i < 20; ++i)
    MakeImage("I" + std::to_string(i), canvas, {0, 0, 10, 10});
  renderer.Collect(world, list);
  // The first Collect() has grown the vector to 20 commands. Refilling must keep that buffer; a
  // reallocation would normally show as a different address.
  const DrawCommand* storage = list.commands.data();
  for (int frame = 0; frame < 5; ++frame) {
    world.RunFrames(1);
    renderer.Collect(world, list);
  }
  EXPECT_EQ(list.commands.data(), storage);
  EXPECT_EQ(list.commands.size(), 20u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class TurnedDrawListTest : public test_support::UiFixture {
 protected:
  // Finds a command by its object's name after a fresh Collect(). The reference points into list,
  // so the next call makes it stale: read it before then or keep a copy.
  const DrawCommand& Command(const std::string& name) {
    renderer.Collect(world, list);
    for (const DrawCommand& c : list.commands)
      if (c.source->Object().Name() == name) return c;
    ADD_FAILURE() << name << " drew nothing";
    // Static, so the reference returned on the failing path outlives the call.
    static DrawCommand none;
    return none;
  }
  UiRenderer renderer;
  DrawList list;
};

TEST_F(TurnedDrawListTest, ATurnedElementTurnsItsPictureAndCarriesItsChildrenRoundItsPivot) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Image& wheel = MakeImage("Wheel", canvas, {100, 100, 40, 40});
  // The pivots are set before the centres are measured, so the expected values hold wherever that
  // change moves the boxes.
  wheel.Object().GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};  // spinners turn about their centre
  Image& rim = MakeImage("Rim", wheel.Object(), {60, 10, 20, 20});
  rim.Object().GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  MakeImage("Still", canvas, {0, 0, 10, 10});
  const Vec2 centre = Command("Wheel").dest.Center();
  const Vec2 rimCentre = Command("Rim").dest.Center();
  const Vec2 arm{rimCentre.x - centre.x, rimCentre.y - centre.y};
  // If the two centres coincided, the rim would not move and the position checks after the turn
  // would prove nothing.
  ASSERT_GT(std::abs(arm.x) + std::abs(arm.y), 10) << "the rim sits away from the wheel's centre";
  // A quarter turn as the spinners make it: about -z, which is clockwise on the screen (y down):
  // an arm (x, y) becomes (-y, x).
  wheel.Object().transform.Rotate({0, 0, -1}, 90);

  const DrawCommand& turned = Command("Wheel");
  EXPECT_NEAR(turned.rotationDeg, 90, 1e-3);
  EXPECT_NEAR(turned.dest.Center().x, centre.x, 1e-3);  // turned in place
  EXPECT_NEAR(turned.dest.Center().y, centre.y, 1e-3);
  const DrawCommand child = Command("Rim");
  EXPECT_NEAR(child.rotationDeg, 90, 1e-3);
  // For example, an arm of (40, 0) turns into (0, 40): a rim to the right of the centre ends up
  // below it.
  EXPECT_NEAR(child.dest.Center().x, centre.x - arm.y, 1e-3);
  EXPECT_NEAR(child.dest.Center().y, centre.y + arm.x, 1e-3);
  // dest stays the unturned box; the angle travels separately in rotationDeg.
  EXPECT_FLOAT_EQ(child.dest.w, 20);
  EXPECT_EQ(Command("Still").rotationDeg, 0);

  // A turn of its own on top of the parent's, about its own centre; scale still applies.
  rim.Object().transform.Rotate({0, 0, -1}, 45);
  rim.Object().transform.SetLocalScale({0.5f, 0.5f, 1});
  const DrawCommand both = Command("Rim");
  // The angles add up, 90 + 45, while the centre stays put because the rim turns and shrinks about
  // its own middle. Its width goes from 20 to 10.
  EXPECT_NEAR(both.rotationDeg, 135, 1e-3);
  EXPECT_NEAR(both.dest.Center().x, centre.x - arm.y, 1e-3);
  EXPECT_NEAR(both.dest.Center().y, centre.y + arm.x, 1e-3);
  EXPECT_FLOAT_EQ(both.dest.w, 10);
}

}  // namespace
}  // namespace engine
