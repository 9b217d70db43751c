/*
 * Plays finger presses, moves and releases into a UI and checks who receives each one: a button,
 * or world code that reads the touches the UI left over. The canvas reference matches the 540 x
 * 960 screen, so touch positions and the rectangles given to the buttons share the same numbers.
 * Input is queued first and takes effect when the world runs frames, so a test steps one frame per
 * phase it wants observed. Click counters and the reader's list build up over a whole test, which
 * is why later expectations include the earlier taps.
 */
#include <gmock/gmock.h>

#include <vector>

#include "engine/ui/ui_renderer.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using test_support::UiFixture;
using ::testing::ElementsAre;

// World code that reads only the touches the UI did not take.
struct WorldTouchReader : Component {
  // Gets one entry per world touch per frame and is never cleared, so an expectation on it covers
  // everything since the test began.
  std::vector<TouchPhase> seen;
  void EveryFrame() override {
    for (const Touch& t : EventSystem::Current()->TouchesNotOverUi())
      seen.push_back(t.phase);
  }
};

class RoutingTest : public UiFixture {
 protected:
  // The base fixture, with its world, is built before this initialiser runs, so the reference can
  // be bound here.
  RoutingTest() : canvas(MakeCanvas("Canvas")) {
    reader = &world.CreateObject("WorldInput").AddComponent<WorldTouchReader>();
  }
  SceneObject& canvas;
  WorldTouchReader* reader;
};

TEST_F(RoutingTest, TheTopmostElementTakesTheTouch) {
  int below = 0, above = 0;
  MakeButton("Below", canvas, {100, 100, 200, 100}, &below);
  MakeButton("Above", canvas, {150, 120, 200, 100}, &above);  // later sibling: drawn on top
  // Below spans x 100-300, y 100-200 and Above spans x 150-350, y 120-220, so (170, 150) lies in
  // both, while (110, 110) is left of Above.
  Tap(170, 150);                                              // over both
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  Tap(110, 110);  // only the lower one
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);
}

TEST_F(RoutingTest, AHigherSortingOrderWinsWhateverTheSceneOrder) {
  int front = 0, back = 0;
  SceneObject& popup = MakeCanvas("Popup", 10);  // made after `canvas`, so also later in the scene
  MakeButton("Front", popup, {0, 0, 540, 960}, &front);
  MakeButton("Back", canvas, {100, 100, 100, 100}, &back);
  // The main canvas keeps order 0, so -1 puts the popup behind it although the popup comes later
  // in the scene. The new order counts from the next tap, with no rebuild call.
  popup.GetComponent<Canvas>()->sortingOrder = -1;  // now behind the main canvas
  Tap(150, 150);
  EXPECT_EQ(back, 1);
  EXPECT_EQ(front, 0);
  popup.GetComponent<Canvas>()->sortingOrder = 10;
  Tap(150, 150);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(back, 1);
}

TEST_F(RoutingTest, ADisabledButtonSwallowsThePressWithoutClicking) {
  int under = 0, disabled = 0;
  MakeButton("Under", canvas, {0, 0, 540, 960}, &under);
  Button& off = MakeButton("Off", canvas, {100, 100, 200, 100}, &disabled);
  // Turns off the click only: the button's image still catches the touch, so neither Under nor the
  // world receives it.
  off.interactable = false;
  Tap(150, 150);
  EXPECT_EQ(disabled, 0);
  EXPECT_EQ(under, 0);  // it still blocks what lies behind it
  EXPECT_TRUE(reader->seen.empty());
  off.interactable = true;
  Tap(150, 150);
  EXPECT_EQ(disabled, 1);
}

TEST_F(RoutingTest, TouchesOverUiAreHiddenFromTheWorldAndOthersReachIt) {
  int clicks = 0;
  MakeButton("Button", canvas, {100, 100, 200, 100}, &clicks);
  Tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(reader->seen.empty());
  Tap(400, 700);  // empty screen
  EXPECT_THAT(reader->seen, ElementsAre(TouchPhase::Began, TouchPhase::Ended));
  // Asks about a position rather than a touch, so it answers with no finger down.
  EXPECT_FALSE(events.IsPointOverUi({400, 700}));
  EXPECT_TRUE(events.IsPointOverUi({150, 150}));
}

TEST_F(RoutingTest, ATouchBelongsWhereItBeganForItsWholeLife) {
  int clicks = 0;
  MakeButton("Button", canvas, {100, 100, 200, 100}, &clicks);
  // Down on the world, dragged over the button, lifted there: still the world's, no click.
  Input::QueuePress(1, {400, 700}, -1);
  // One frame per queued step lets the reader record each phase separately. The press at (400,
  // 700) misses the button, and that decides the owner for the later steps too.
  world.RunFrames(1);
  Input::QueueMove(1, {150, 150});
  world.RunFrames(1);
  Input::QueueRelease(1, {150, 150}, -1);
  world.RunFrames(2);
  EXPECT_EQ(clicks, 0);
  EXPECT_THAT(reader->seen, ElementsAre(TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended));
}

TEST_F(RoutingTest, EachFingerIsRoutedOnItsOwn) {
  int clicks = 0;
  MakeButton("Button", canvas, {100, 100, 200, 100}, &clicks);
  Input::QueuePress(1, {150, 150}, -1);  // on the button
  Input::QueuePress(2, {400, 700}, -1);  // on the world
  world.RunFrames(1);
  EXPECT_TRUE(events.IsTouchOverUi(1));
  EXPECT_FALSE(events.IsTouchOverUi(2));
  // Must stop the test on failure, because the next line indexes the first element.
  ASSERT_EQ(events.TouchesNotOverUi().size(), 1u);
  EXPECT_EQ(events.TouchesNotOverUi()[0].fingerId, 2);
  Input::QueueRelease(1, {150, 150}, -1);
  Input::QueueRelease(2, {400, 700}, -1);
  world.RunFrames(1);
  EXPECT_TRUE(events.IsTouchOverUi(1));  // still answered on the frame it ends
  // The finger's owner is remembered through the frame of its release and forgotten one frame
  // later.
  world.RunFrames(1);
  EXPECT_FALSE(events.IsTouchOverUi(1));
  EXPECT_EQ(clicks, 1);
  // Only finger 2's two phases appear; finger 1 belonged to the button from press to release.
  EXPECT_THAT(reader->seen, ElementsAre(TouchPhase::Began, TouchPhase::Ended));
}

TEST_F(RoutingTest, APressIsHeardOnTheFrameItHappensAndTheClickOnRelease) {
  std::vector<std::string> heard;
  Button& button = MakeButton("Movement", canvas, {0, 0, 540, 960});
  button.onPointerDown.AddListener(
      [&] { heard.push_back("down@" + std::to_string(world.Time().frameCount)); });
  button.onClick.AddListener([&] { heard.push_back("click@" + std::to_string(world.Time().frameCount)); });
  Input::InjectTap(10, 10);
  // Exactly two frames: the press is handled on frame 1 and the release on frame 2, which gives
  // the numbers in the expected strings.
  world.RunFrames(2);
  EXPECT_THAT(heard, ElementsAre("down@1", "click@2"));
  button.interactable = false;
  Tap(10, 10);
  // Still two entries: a button that is not interactable reports neither the press nor the click.
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(RoutingTest, ReleasingAwayFromTheButtonCancelsTheClick) {
  int clicks = 0;
  Button& button = MakeButton("Button", canvas, {100, 100, 200, 100}, &clicks);
  Input::QueuePress(1, {150, 150}, -1);
  world.RunFrames(1);
  EXPECT_TRUE(button.IsPressed());
  // (450, 800) is outside the button, but the button keeps the touch. Only its pressed look and
  // the pending click depend on where the finger is now.
  Input::QueueMove(1, {450, 800});
  world.RunFrames(1);
  EXPECT_FALSE(button.IsPressed());  // slid off: shown released
  Input::QueueRelease(1, {450, 800}, -1);
  world.RunFrames(2);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(reader->seen.empty());  // it began on the UI, so the world never saw it
  // Sliding back on before lifting still clicks.
  Input::QueuePress(1, {150, 150}, -1);
  world.RunFrames(1);
  Input::QueueMove(1, {450, 800});
  world.RunFrames(1);
  Input::QueueMove(1, {160, 160});
  world.RunFrames(1);
  Input::QueueRelease(1, {160, 160}, -1);
  world.RunFrames(2);
  // The counter was still 0 after the first gesture, so this single click comes from the finger
  // that left and returned to (160, 160) before lifting.
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, OnlyShownRaycastTargetsCatchTouches) {
  int clicks = 0;
  MakeButton("Button", canvas, {100, 100, 200, 100}, &clicks);
  // The three full-screen images are later siblings of the button, so each would cover it. Each is
  // ruled out in its own way: not a raycast target, inactive object, disabled component.
  Image& glass = MakeImage("Glass", canvas, {0, 0, 540, 960});
  glass.raycastTarget = false;
  Image& cover = MakeImage("Cover", canvas, {0, 0, 540, 960});
  cover.Object().SetActive(false);
  Image& disabledCover = MakeImage("DisabledCover", canvas, {0, 0, 540, 960});
  disabledCover.SetEnabled(false);
  Tap(150, 150);
  EXPECT_EQ(clicks, 1);
  // An active image takes the tap even without a button on it: the click count stays at 1 and the
  // world still sees nothing.
  cover.Object().SetActive(true);
  Tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(reader->seen.empty());
  canvas.GetComponent<Canvas>()->SetEnabled(false);  // a hidden canvas takes nothing
  Tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_THAT(reader->seen, ElementsAre(TouchPhase::Began, TouchPhase::Ended));
}

TEST_F(RoutingTest, ATouchOnAButtonsLabelGoesToTheButton) {
  int clicks = 0;
  Button& button = MakeButton("Button", canvas, {100, 100, 200, 100}, &clicks);
  // The label fills its parent button, so the tap lies over both objects, and the button must
  // count it exactly once.
  SceneObject& label = world.CreateObject("Label", &button.Object().transform);
  label.AddComponent<RectTransform>().StretchToParent();
  label.AddComponent<Text>().text = "Play";
  Tap(200, 150);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, AButtonTintsItsImageByState) {
  Button& button = MakeButton("Button", canvas, {100, 100, 200, 100});
  Image& image = *button.Object().GetComponent<Image>();
  image.color = {1, 0, 0, 1};
  UiRenderer renderer;
  DrawList list;
  // Collects afresh on each call, so the colour reflects the button's state at that moment. The
  // button's image is the only thing drawn, hence command 0.
  auto drawnColor = [&] {
    renderer.Collect(world, list);
    return list.commands.at(0).color;
  };
  EXPECT_EQ(drawnColor(), (Color{1, 0, 0, 1}));
  Input::QueuePress(1, {150, 150}, -1);
  world.RunFrames(1);
  Color pressed = drawnColor();
  EXPECT_NEAR(pressed.r, button.colors.pressedColor.r, 1e-6);
  // The tint multiplies the image colour: red 1 becomes the pressed colour's red, while green 0
  // stays 0 whatever the tint.
  EXPECT_EQ(pressed.g, 0);
  Input::QueueRelease(1, {150, 150}, -1);
  world.RunFrames(2);
  button.interactable = false;
  EXPECT_NEAR(drawnColor().a, button.colors.disabledColor.a, 1e-6);
  EXPECT_EQ(image.color, (Color{1, 0, 0, 1}));  // the image's own colour is untouched
}

TEST_F(RoutingTest, AListenerRemovingItselfDuringTheClickIsNotCalledAgain) {
  Button& button = MakeButton("Button", canvas, {100, 100, 200, 100});
  std::vector<std::string> calls;
  // Declared before the listener and captured by reference, because the id is known only once
  // AddListener returns.
  Event<>::ListenerId once = 0;
  once = button.onClick.AddListener([&] {
    calls.push_back("once");
    button.onClick.RemoveListener(once);
  });
  button.onClick.AddListener([&] { calls.push_back("always"); });
  Tap(150, 150);
  Tap(150, 150);
  // The first tap calls both, so removing a listener during the call must not skip the one after
  // it. The second tap finds only the other one left.
  EXPECT_THAT(calls, ElementsAre("once", "always", "always"));
  EXPECT_EQ(button.onClick.ListenerCount(), 1u);
}

TEST_F(RoutingTest, AClickThatDestroysItsButtonIsSafe) {
  Button& button = MakeButton("Button", canvas, {100, 100, 200, 100});
  int clicks = 0;
  button.onClick.AddListener([&] {
    ++clicks;
    button.onClick.RemoveAllListeners();
    // Runs while the button is still delivering its click. The reference must not be used after
    // this, so the test looks the object up by name.
    world.Destroy(&button.Object());
  });
  Tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(world.Find("Button"), nullptr);
  Tap(150, 150);  // nothing there any more
  // Only the second tap shows up here; the first stayed with the UI although its button was
  // destroyed on release.
  EXPECT_THAT(reader->seen, ElementsAre(TouchPhase::Began, TouchPhase::Ended));
}

}  // namespace
}  // namespace engine
