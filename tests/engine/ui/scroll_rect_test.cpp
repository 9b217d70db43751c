// The vertical scroll view: wheel steps over it, drags that start on it, the limits, and rows
// shown only while wholly inside the view.
#include "engine/ui/scroll_rect.h"

#include "ui_fixture.h"

namespace engine {
namespace {

class ScrollRectTest : public test_support::UiFixture {
 protected:
  ScrollRectTest() {
    SceneObject& canvas = MakeCanvas("Canvas");
    // A 300-unit view at (100, 200) over 10 rows of 50: 200 units can scroll.
    SceneObject& view = MakeElement("Viewport", canvas, {100, 200, 200, 300});
    SceneObject& content = world.CreateObject("Content", &view.transform);
    auto& rect = content.AddComponent<RectTransform>();
    rect.SetAnchors({0, 0}, {1, 0});
    rect.pivot = {0.5f, 0};
    rect.sizeDelta = {0, 500};
    for (int i = 0; i < 10; ++i) {
      auto& row =
          world.CreateObject("Row" + std::to_string(i), &content.transform).AddComponent<RectTransform>();
      row.SetAnchors({0, 0}, {1, 0});
      row.sizeDelta = {0, 50};
      row.anchoredPosition = {0, 25.0f + 50 * i};
      rows.push_back(&row.Object());
    }
    scroll = &view.AddComponent<ScrollRect>();
    scroll->viewport = *view.GetComponent<RectTransform>();
    scroll->content = rect;
    scroll->wheelStep = 40;
    world.RunFrames(1);
  }
  int Shown() const {
    int shown = 0;
    for (const SceneObject* row : rows)
      shown += row->ActiveSelf() ? 1 : 0;
    return shown;
  }

  ScrollRect* scroll = nullptr;
  std::vector<SceneObject*> rows;
};

TEST_F(ScrollRectTest, TheWheelOverTheViewScrollsWithinTheContent) {
  EXPECT_FLOAT_EQ(scroll->MaxOffset(), 200);
  EXPECT_EQ(Shown(), 6);
  Input::QueueMouseMotion({200, 300});
  Input::QueueScroll(2);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll->Offset(), 80);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, -80);
  EXPECT_FALSE(rows[0]->ActiveSelf());  // partly above the view
  EXPECT_TRUE(rows[2]->ActiveSelf());
  Input::QueueScroll(10);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll->Offset(), 200);  // no further than the last row
  EXPECT_TRUE(rows[9]->ActiveSelf());
  Input::QueueScroll(-99);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll->Offset(), 0);
  // A wheel away from the view moves nothing.
  Input::QueueMouseMotion({20, 20});
  Input::QueueScroll(3);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll->Offset(), 0);
}

TEST_F(ScrollRectTest, ADragThatStartsOnTheViewMovesTheContentWithTheFinger) {
  Input::QueuePress(1, {200, 400}, -1);
  world.RunFrames(1);
  Input::QueueMove(1, {200, 330});
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll->Offset(), 70);
  Input::QueueRelease(1, {200, 330}, -1);
  world.RunFrames(2);
  // A drag from outside the view does nothing.
  Input::QueuePress(2, {20, 600}, -1);
  world.RunFrames(1);
  Input::QueueMove(2, {20, 100});
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll->Offset(), 70);
}

TEST_F(ScrollRectTest, ContentShorterThanTheViewDoesNotScroll) {
  scroll->content->sizeDelta.y = 120;
  Input::QueueMouseMotion({200, 300});
  Input::QueueScroll(3);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll->Offset(), 0);
}

}  // namespace
}  // namespace engine
