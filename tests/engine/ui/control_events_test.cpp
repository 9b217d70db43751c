// The event type the controls use (onClick, onValueChanged ...): listeners changing it while it runs.
#include "engine/core/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using ::testing::ElementsAre;

TEST(ControlEventsTest, CallsInOrderWithArguments) {
  Event<int, const std::string&> event;
  std::vector<std::string> calls;
  event.AddListener([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  event.AddListener([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  event.Invoke(7, "x");
  EXPECT_THAT(calls, ElementsAre("a7x", "b7x"));
}

// Invoke() runs the listeners present when it began, minus those removed on the way. In the first
// call "third" is removed before its turn and "added" has to wait. The second call runs one
// "added" and registers another, whose turn would come in a third call.
TEST(ControlEventsTest, ChangesDuringInvokeTakeEffectSafely) {
  Event<> event;
  std::vector<std::string> calls;
  // Captured by reference, because the id is assigned after the listener that uses it is created.
  Event<>::ListenerId third = 0;
  event.AddListener([&] {
    calls.push_back("first");
    event.RemoveListener(third);                           // not called later in this invoke
    event.AddListener([&] { calls.push_back("added"); });  // first called next time
  });
  event.AddListener([&] { calls.push_back("second"); });
  third = event.AddListener([&] { calls.push_back("third"); });
  event.Invoke();
  EXPECT_THAT(calls, ElementsAre("first", "second"));
  calls.clear();
  event.Invoke();
  EXPECT_THAT(calls, ElementsAre("first", "second", "added"));
}

TEST(ControlEventsTest, RemovingAllFromInsideStopsTheRest) {
  Event<> event;
  int later = 0;
  event.AddListener([&] { event.RemoveAllListeners(); });
  event.AddListener([&] { ++later; });
  // The first call empties the list while its own listener is still running; the second finds
  // nothing to call.
  event.Invoke();
  event.Invoke();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(ControlEventsTest, NestedInvokeSeesTheSameListeners) {
  Event<int> event;
  std::vector<int> seen;
  event.AddListener([&](int depth) {
    seen.push_back(depth);
    // Only depth 0 invokes again, so the recursion ends after one level.
    if (depth == 0) event.Invoke(1);
  });
  event.Invoke(0);
  EXPECT_THAT(seen, ElementsAre(0, 1));
}

}  // namespace
}  // namespace engine
