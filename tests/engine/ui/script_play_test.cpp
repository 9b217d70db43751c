/*
 * Runs small timed input scripts against a UI with one enabled and one disabled button. Text is
 * parsed into a script, a player bound to the world performs each line when its time comes, and a
 * locator turns a name into a place to click. Nothing happens until the world runs, so each test
 * builds the player first and then advances time.
 */
#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "engine/input/input_script_player.h"
#include "engine/ui/script_targets.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using test_support::UiFixture;

class ScriptPlayTest : public UiFixture {
 protected:
  ScriptPlayTest() : canvas(MakeCanvas("Canvas")) {
    MakeButton("Play", canvas, {100, 100, 200, 100}, &playClicks);
    MakeButton("Store", canvas, {100, 300, 200, 100}, &storeClicks).interactable = false;
  }

  InputScript Parse(std::string_view text) {
    InputScript script;
    std::string error;
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value; the parser's
    // message is printed on failure.
    EXPECT_TRUE(ParseInputScript(text, script, error)) << error;
    return script;
  }

  struct KeyWatcher : Component {
    int escapes = 0;
    void EveryFrame() override { escapes += Input::GetKeyDown("Escape") ? 1 : 0; }
  };

  SceneObject& canvas;
  int playClicks = 0;
  int storeClicks = 0;
};

TEST_F(ScriptPlayTest, AClickByNameReachesTheButtonThroughThePointerPath) {
  InputScriptPlayer player(world, Parse("0.1 click Play\n"), UiClickLocator(world));
  world.RunFor(0.05);
  EXPECT_EQ(playClicks, 0);
  world.RunFor(0.2);
  EXPECT_EQ(playClicks, 1);
  EXPECT_TRUE(player.Finished());
  EXPECT_EQ(player.SkippedCount(), 0u);
}

TEST_F(ScriptPlayTest, ClicksOnAbsentOrDisabledControlsAreLoggedAndSkipped) {
  LogCapture log;
  // Three lines due at time 0 each fail differently: no such object, a disabled button, an object
  // without a button.
  InputScriptPlayer player(world, Parse("0 click Missing\n0 click Store\n0 click Canvas\n0.1 click Play\n"),
                           UiClickLocator(world));
  world.RunFor(0.3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "line 1: no active object named \"Missing\""));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "line 2: \"Store\" is not interactable"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "line 3: \"Canvas\" has no button"));
  EXPECT_EQ(player.SkippedCount(), 3u);
  EXPECT_EQ(storeClicks, 0);
  EXPECT_EQ(playClicks, 1);  // the script carries on after a skipped line
}

TEST_F(ScriptPlayTest, ActionsRunOnRealTimeSoTheyWorkWhileTheGameIsPaused) {
  world.SetTimeScale(0);
  auto& watcher = world.CreateObject("Watcher").AddComponent<KeyWatcher>();
  InputScriptPlayer player(world, Parse("0.2 key Escape\n0.4 tap 150 150\n0.6 click Play\n"),
                           UiClickLocator(world));
  world.RunFor(1);
  EXPECT_EQ(world.Time().time, 0);
  EXPECT_EQ(watcher.escapes, 1);
  // Two clicks: the tap at (150, 150) lands on Play, and the later line clicks it by name.
  EXPECT_EQ(playClicks, 2);
}

}  // namespace
}  // namespace engine
