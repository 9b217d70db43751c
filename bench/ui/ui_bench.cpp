// A UI frame: a canvas of 40 elements (buttons with labels, images, a slider, a scrolling raw
// image, texts), one touch routed through the event system, and the draw list collected.
// Reports time per frame and heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include <string>

#include "common/alloc_counter.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"

namespace {

using namespace engine;

// Anchors and pivot share the parent's zero corner, so `at` reads as a plain offset and size
// within the parent.
RectTransform& Element(World& world, SceneObject& parent, const std::string& name, UiRect at) {
  SceneObject& object = world.CreateObject(name, &parent.transform);
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = {at.x, at.y};
  rect.sizeDelta = {at.w, at.h};
  return rect;
}

// 40 elements: 10 buttons with labels (20), 10 icons, a slider with background, fill and handle
// (4), a raw image, 5 texts.
struct Screenful {
  // The click listeners capture this, so a Screenful must stay where it was built for as long as
  // its world runs frames.
  explicit Screenful(World& world) {
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    for (int i = 0; i < 10; ++i) {
      // Buttons are 60 high at a pitch of 80: the first spans y 60 to 120 and the last 780 to 840,
      // clear of the slider at 880.
      RectTransform& b = Element(world, canvas, "Button" + std::to_string(i), {20, 60.f + 80.f * i, 240, 60});
      b.Object().AddComponent<Image>().sprite = "button";
      b.Object().AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
      RectTransform& label = Element(world, b.Object(), "Label", {0, 0, 240, 60});
      auto& text = label.Object().AddComponent<Text>();
      text.text = "Button " + std::to_string(i);
      text.fontSize = 24;
      text.alignment = TextAnchor::MiddleCenter;
    }
    for (int i = 0; i < 10; ++i) {
      auto& icon =
          Element(world, canvas, "Icon", {300, 60.f + 80.f * i, 60, 60}).Object().AddComponent<Image>();
      icon.sprite = "icon";
      // Even icons are sliced and odd ones filled, with amounts 0.1, 0.3 and so on up to 0.9, so
      // both image types are in the measured load.
      icon.type = i % 2 ? Image::Type::Filled : Image::Type::Sliced;
      icon.fillAmount = 0.1f * static_cast<float>(i);
    }
    RectTransform& s = Element(world, canvas, "Slider", {20, 880, 500, 30});
    Element(world, s.Object(), "Background", {0, 0, 500, 30}).Object().AddComponent<Image>();
    slider = &s.Object().AddComponent<Slider>();
    RectTransform& fill = Element(world, s.Object(), "Fill", {0, 0, 0, 30});
    // The fill is anchored over the slider's full height instead of at one point, so the fixed
    // size that Element gave it is cleared.
    fill.sizeDelta = {0, 0};
    fill.anchorMax = {0, 1};
    fill.Object().AddComponent<Image>().sprite = "bar";
    slider->fillRect = fill;
    // Matches the values the frame loop feeds in, which run from 0 to 99.
    slider->SetMaxValue(100);
    sky = &Element(world, canvas, "Sky", {0, 0, 540, 960}).Object().AddComponent<RawImage>();
    sky->texture = "clouds";
    // The sky covers the whole 540 by 960 screen and is added after the buttons, so as a raycast
    // target it could take the touch meant for them.
    sky->raycastTarget = false;
    for (int i = 0; i < 5; ++i) {
      auto& t =
          Element(world, canvas, "Score", {380, 60.f + 50.f * i, 140, 40}).Object().AddComponent<Text>();
      t.text = "12345";
      t.raycastTarget = false;
    }
  }
  Slider* slider = nullptr;
  RawImage* sky = nullptr;
  long clicks = 0;
};

void BM_UiFrame40ElementsOneTouch(benchmark::State& state) {
  Screen::SetSize(540, 960);
  VirtualClock clock;
  World world(clock);
  Input::Attach(world);
  EventSystem events(world);
  events.Attach();
  Screenful ui(world);
  UiRenderer renderer;
  DrawList list;
  // Collecting from the draw hook makes it part of world.Frame(), so the timed step covers input,
  // update and draw list together. The hook refers to locals, so frames may run only within this
  // function.
  world.SetDrawHook([&] { renderer.Collect(world, list); });

  long frame = 0;
  // One step is one frame, and four steps make one press and release. The point (100, 90) lies
  // inside the first button, which spans 20 to 260 by 60 to 120.
  auto step = [&] {
    // A touch on the first button: down, held, up, then a quiet frame; the sky scrolls.
    switch (frame++ % 4) {
      case 0:
        Input::QueuePress(1, {100, 90}, -1);
        break;
      case 2:
        Input::QueueRelease(1, {100, 90}, -1);
        break;
      default:
        break;
    }
    ui.sky->uvRect.y += 0.001f;
    // The switch has already advanced frame, so the first step sets 1 and the hundredth sets 0.
    // The value changes on every frame, so the slider is never idle.
    ui.slider->SetValue(static_cast<float>(frame % 100));
    clock.Advance(1.0 / 60.0);
    world.Frame();
  };
  // 120 steps are 30 whole touch cycles, so measuring starts on a press, and the slider has been
  // through its full range once.
  for (int i = 0; i < 120; ++i)
    step();  // warm-up

  long before = static_cast<long>(bench::Allocations());
  long frames = 0;
  for (auto _ : state) {
    step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(static_cast<long>(bench::Allocations()) - before) / static_cast<double>(frames));
  state.counters["commands"] = static_cast<double>(list.commands.size());
  // Clicks are counted from the first warm-up step, hence the added 120, which must follow the
  // warm-up length. One click per four-frame cycle gives 0.25.
  state.counters["clicks_per_frame"] =
      benchmark::Counter(static_cast<double>(ui.clicks) / static_cast<double>(frames + 120));
  // Input is reached through static calls and outlives this function, so it lets go of the world
  // before the world is destroyed.
  Input::Detach(world);
}
BENCHMARK(BM_UiFrame40ElementsOneTouch)->Unit(benchmark::kMicrosecond);

// Collects the same screen with no frames run and no input attached. Nothing changes between
// passes, so this isolates the collecting share of the full frame above.
void BM_CollectOnly40Elements(benchmark::State& state) {
  Screen::SetSize(540, 960);
  VirtualClock clock;
  World world(clock);
  Screenful ui(world);
  UiRenderer renderer;
  DrawList list;
  // Early passes may grow the reused list and renderer; running them before the baseline is read
  // keeps that out of the allocation count.
  for (int i = 0; i < 10; ++i)
    renderer.Collect(world, list);
  long before = static_cast<long>(bench::Allocations());
  long frames = 0;
  for (auto _ : state) {
    renderer.Collect(world, list);
    benchmark::DoNotOptimize(list.commands.data());
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(static_cast<long>(bench::Allocations()) - before) / static_cast<double>(frames));
}
BENCHMARK(BM_CollectOnly40Elements)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
