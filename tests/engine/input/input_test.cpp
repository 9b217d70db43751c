/*
 * Drives the input state one frame at a time and checks what a game would read on each frame.
 * Tests queue presses, moves, keys or text, directly or as SDL events, and nothing shows until the
 * world runs its next frame. That frame turns the queue into touch phases, button and key edges,
 * and typed text. The input state is reached through static calls, so the fixture attaches it to a
 * fresh world for each test and detaches it afterwards.
 */
#include "engine/input/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/screen.h"
#include "engine/input/sdl_input.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class InputTest : public ::testing::Test {
 protected:
  InputTest() { Input::Attach(world); }
  ~InputTest() override { Input::Detach(world); }

  // The phases of every touch after one more frame, as "id:phase".
  std::vector<std::string> NextFrame() {
    // The queue is applied while the frame runs, so the touches are read only after it. An empty
    // result means that no touch exists, not even an ended one.
    world.RunFrames(1);
    std::vector<std::string> out;
    for (const Touch& t : Input::Touches())
      out.push_back(std::to_string(t.fingerId) + ":" + PhaseName(t.phase));
    return out;
  }
  static const char* PhaseName(TouchPhase p) {
    switch (p) {
      case TouchPhase::Began:
        return "began";
      case TouchPhase::Moved:
        return "moved";
      case TouchPhase::Stationary:
        return "still";
      case TouchPhase::Ended:
        return "ended";
      case TouchPhase::Canceled:
        return "canceled";
    }
    return "?";
  }

  // The clock must be declared before the world, which is built on it; members are destroyed in
  // reverse order, so the clock also goes last.
  VirtualClock clock;
  World world{clock};
};

TEST_F(InputTest, AnInjectedTapBeginsOnOneFrameAndEndsOnTheNext) {
  // One call queues both press and release, yet they take effect on separate frames, so that code
  // polling once a frame sees the touch begin. The tap counts as touch 0 and also as mouse button
  // 0.
  Input::InjectTap(100, 200);
  EXPECT_THAT(NextFrame(), ElementsAre("0:began"));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{100, 200}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_THAT(NextFrame(), ElementsAre("0:ended"));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // An ended touch is listed for exactly one frame and then disappears.
  EXPECT_THAT(NextFrame(), ElementsAre());
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapsQueuedTogetherArePlayedOneAfterAnother) {
  Input::InjectTap(10, 10);
  Input::InjectTap(20, 20);
  // Both taps use id 0, so the second waits until the first has ended: two taps take four frames.
  EXPECT_THAT(NextFrame(), ElementsAre("0:began"));
  EXPECT_THAT(NextFrame(), ElementsAre("0:ended"));
  EXPECT_THAT(NextFrame(), ElementsAre("0:began"));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{20, 20}));
  EXPECT_THAT(NextFrame(), ElementsAre("0:ended"));
  EXPECT_THAT(NextFrame(), ElementsAre());
}

TEST_F(InputTest, HeldTouchesMoveOrStayStillAndReportTheirMovement) {
  // The last argument is the mouse button, and -1 means that no button is involved.
  Input::QueuePress(1, {50, 50}, -1);
  Input::QueuePress(2, {300, 300}, -1);
  EXPECT_THAT(NextFrame(), ElementsAre("1:began", "2:began"));
  // Moves queued within one frame merge into one: from {50, 50} to {70, 65} gives a delta of {20,
  // 15}, not just the last step of {10, 10}.
  Input::QueueMove(1, {60, 55});
  Input::QueueMove(1, {70, 65});
  EXPECT_THAT(NextFrame(), ElementsAre("1:moved", "2:still"));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{20, 15}));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{70, 65}));
  // Without a new move the touch becomes stationary and its delta returns to zero, so movement is
  // not counted twice.
  EXPECT_THAT(NextFrame(), ElementsAre("1:still", "2:still"));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));
  Input::QueueRelease(2, {310, 300}, -1);
  EXPECT_THAT(NextFrame(), ElementsAre("1:still", "2:ended"));
  EXPECT_THAT(NextFrame(), ElementsAre("1:still"));
  EXPECT_FALSE(Input::GetMouseButton(0));  // fingers are not the mouse
}

TEST_F(InputTest, OtherMouseButtonsMakeNoTouch) {
  // Only the button state changes here. A press of button 1 must not look like a finger or a left
  // click.
  Input::QueuePress(Input::kMousePointer, {5, 5}, 1);
  EXPECT_THAT(NextFrame(), ElementsAre());
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));
  Input::QueueRelease(Input::kMousePointer, {5, 5}, 1);
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, KeysGoDownAndUpOnSeparateFramesByNameInAnyCase) {
  // Down and up are queued together but spread over two frames, as with a tap. The down and up
  // edges last one frame each.
  Input::InjectKey("Escape");
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::GetKey("ESCAPE"));
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_FALSE(Input::GetKeyDown("Space"));
  world.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetKeyUp("Escape"));
  EXPECT_FALSE(Input::GetKey("Escape"));
  world.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyUp("Escape"));
  EXPECT_FALSE(Input::anyKeyDown());
}

TEST_F(InputTest, HeldKeysStayHeldUntilReleased) {
  Input::QueueKeyDown("B");
  // The down edge belongs to the first of the three frames; by the third only the held state is
  // left.
  world.RunFrames(3);
  EXPECT_TRUE(Input::GetKey("B"));
  EXPECT_FALSE(Input::GetKeyDown("B"));
  Input::QueueKeyUp("B");
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyUp("B"));
}

TEST_F(InputTest, TypedTextKeepsEditingKeysInOrderAndLastsOneFrame) {
  Input::InjectText("ab");
  // Editing keys enter the same stream as the text, Backspace as \b and Return as \n. A text field
  // can then replay the order: "ab", delete one, "c", new line.
  Input::QueueKeyDown("Backspace");
  Input::InjectText("c");
  Input::QueueKeyDown("Return");
  world.RunFrames(1);
  EXPECT_EQ(Input::TextTyped(), std::string("ab\bc\n"));
  world.RunFrames(1);
  EXPECT_EQ(Input::TextTyped(), "");
}

TEST_F(InputTest, LosingFocusCancelsTouchesAndReleasesKeys) {
  Input::QueuePress(1, {1, 1}, -1);
  Input::QueueKeyDown("L");
  world.RunFrames(1);
  // Canceling differs from releasing for touches, which report "canceled" for one frame. Keys get
  // an ordinary up edge, so code waiting for a release is not left hanging.
  Input::QueueCancelAll();
  EXPECT_THAT(NextFrame(), ElementsAre("1:canceled"));
  EXPECT_FALSE(Input::GetKey("L"));
  EXPECT_TRUE(Input::GetKeyUp("L"));
  EXPECT_THAT(NextFrame(), ElementsAre());
}

// ---- SDL translation ----

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  // The braces set every field to zero, so whatever a helper does not fill in has a known value.
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  // SDL also makes mouse events out of touches and marks them with SDL_TOUCH_MOUSEID in this
  // field.
  e.button.which = which;
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  // SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels.
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

TEST_F(InputTest, SdlMouseEventsBecomeTouchZeroAndSynthesisedOnesAreDropped) {
  // The second press stands at {90, 90}; the single touch at {30, 40} below shows that it was
  // dropped and did not move the first one.
  std::vector<SDL_Event> events{MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40),
                                MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 90, 90, SDL_TOUCH_MOUSEID)};
  FeedSdlEvents(events);
  EXPECT_THAT(NextFrame(), ElementsAre("0:began"));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{30, 40}));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 35;
  motion.motion.y = 45;
  motion.motion.state = SDL_BUTTON_LMASK;
  // The motion and the release fall into one frame, where the ending wins over the move but the
  // new position is still kept.
  FeedSdlEvent(motion);
  FeedSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 35, 45));
  EXPECT_THAT(NextFrame(), ElementsAre("0:ended"));
  EXPECT_EQ(Input::mousePosition(), (Vec2{35, 45}));
}

TEST_F(InputTest, SdlFingersAreScaledToScreenPixelsAndNumberedFromOne) {
  // With this size {0.5, 0.25} becomes {250, 250}, and the release at {0.5, 0.5} becomes {250,
  // 500}. The unequal sides would expose swapped axes.
  Screen::SetSize(500, 1000);
  // SDL's finger ids can be any number, so touches are numbered by arrival: 987654321 becomes 1
  // and 123 becomes 2. Number 0 stays with the mouse.
  FeedSdlEvent(Finger(SDL_FINGERDOWN, 987654321, 0.5f, 0.25f));
  FeedSdlEvent(Finger(SDL_FINGERDOWN, 123, 0.1f, 0.1f));
  EXPECT_THAT(NextFrame(), ElementsAre("1:began", "2:began"));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{250, 250}));
  FeedSdlEvent(Finger(SDL_FINGERUP, 987654321, 0.5f, 0.5f));
  EXPECT_THAT(NextFrame(), ElementsAre("1:ended", "2:still"));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{250, 500}));
  // The screen size is static and would carry over into later tests, so the default is put back.
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST_F(InputTest, SdlKeysArriveByTheirNamesAndTextAsTyped) {
  FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_F12));
  FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_b));
  FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_b, 1));  // auto-repeat: no new press
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof(text.text.text), "%s", "hé");
  FeedSdlEvent(text);
  FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
  FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_BACKSPACE, 1));  // held Backspace keeps deleting
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown("F12"));
  EXPECT_TRUE(Input::GetKeyDown("B"));
  EXPECT_TRUE(Input::GetKeyDown("Backspace"));
  // Two \b follow the text: one from the press and one from its repeat. The repeat of B adds
  // nothing, since letters arrive through the text event.
  EXPECT_EQ(Input::TextTyped(), std::string("hé\b\b"));
  FeedSdlEvent(Key(SDL_KEYUP, SDLK_b));
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyUp("b"));
  // F12 was never released, so it is still held a frame later.
  EXPECT_TRUE(Input::GetKey("F12"));
}

}  // namespace
}  // namespace engine
