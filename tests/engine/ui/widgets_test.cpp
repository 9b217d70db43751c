/*
 * Exercises the slider, text field and toggle through both their setters and simulated input. Each
 * fixture assembles a widget from child elements, wires those into the widget, and records its
 * events in lists. The tests then compare three things that must agree: the stored value, what the
 * child elements show, and the events heard. Taps and typed text need frames to run before a
 * widget reacts, while slider setters act at once.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_renderer.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using test_support::UiFixture;
using ::testing::ElementsAre;

class SliderTest : public UiFixture {
 protected:
  // A slider over (100, 100)-(300, 120): background, a fill area with its fill, a handle area.
  SliderTest() : canvas(MakeCanvas("Canvas")) {
    SceneObject& object = MakeElement("Slider", canvas, {100, 100, 200, 20});
    MakeImage("Background", object, {0, 0, 200, 20});
    slider = &object.AddComponent<Slider>();
    SceneObject& fillArea = MakeElement("FillArea", object, {0, 0, 200, 20});
    fill = &world.CreateObject("Fill", &fillArea.transform).AddComponent<RectTransform>();
    fill->Object().AddComponent<Image>().sprite = "bar";
    // With no size of its own and both x anchors at 0, the fill starts with zero width; its width
    // then comes entirely from anchorMax.x, which the slider moves.
    fill->sizeDelta = {0, 0};
    fill->anchorMin = {0, 0};
    fill->anchorMax = {0, 1};
    SceneObject& handleArea = MakeElement("HandleArea", object, {0, 0, 200, 20});
    handle = &world.CreateObject("Handle", &handleArea.transform).AddComponent<RectTransform>();
    handle->sizeDelta = {10, 20};
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
  }

  SceneObject& canvas;
  Slider* slider;
  RectTransform* fill;
  RectTransform* handle;
  std::vector<float> changes;
};

TEST_F(SliderTest, ValueStaysInsideTheRangeAndListenersHearRealChanges) {
  slider->SetMaxValue(10);
  slider->SetValue(15);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  slider->SetValue(10);  // no change: no call
  slider->SetValue(-3);
  EXPECT_FLOAT_EQ(slider->value(), 0);
  slider->SetValue(8);
  slider->SetMaxValue(5);  // shrinking the range pulls the value in
  EXPECT_FLOAT_EQ(slider->value(), 5);
  // 15 is clamped to 10, the repeated 10 is silent, -3 becomes 0, 8 is kept, and the smaller
  // maximum pulls it to 5. Raising the maximum at the start adds nothing, as the value did not
  // change.
  EXPECT_THAT(changes, ElementsAre(10, 0, 8, 5));
  slider->SetMinValue(2);
  slider->SetValue(0);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  slider->wholeNumbers = true;
  slider->SetValue(3.6f);
  EXPECT_FLOAT_EQ(slider->value(), 4);
  // Changes the value without telling listeners, so the last recorded entry remains the rounded 4.
  slider->SetValueWithoutNotify(3);
  EXPECT_FLOAT_EQ(changes.back(), 4);
}

TEST_F(SliderTest, FillAndHandleFollowTheNormalisedValue) {
  slider->SetMaxValue(4);
  slider->SetValue(1);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.25f);
  UiRenderer renderer;
  DrawList list;
  // Collecting comes before the screen rectangles are read. At a quarter, the fill is 0.25 x 200 =
  // 50 wide and the handle's centre is at 100 + 50 = 150.
  renderer.Collect(world, list);
  EXPECT_FLOAT_EQ(fill->LastScreenRect().w, 50);
  EXPECT_FLOAT_EQ(handle->LastScreenRect().Center().x, 150);

  // A fill drawn as a filled image shows the value as its fill amount instead.
  Image& bar = *fill->Object().GetComponent<Image>();
  bar.type = Image::Type::Filled;
  bar.fillMethod = Image::FillMethod::Horizontal;
  slider->SetValue(3);
  // 3 out of 4 is 0.75. The image was switched to Filled after the slider was set up, and the next
  // value change picks that up.
  EXPECT_FLOAT_EQ(bar.fillAmount, 0.75f);
}

TEST_F(SliderTest, DraggingSetsTheValueFromThePointer) {
  slider->SetMaxValue(100);
  Input::QueuePress(1, {150, 110}, -1);
  world.RunFrames(1);
  // The track runs from x 100 to 300, so a press at 150 is (150 - 100) / 200 = 0.25 of the range,
  // or 25.
  EXPECT_FLOAT_EQ(slider->value(), 25);
  Input::QueueMove(1, {400, 110});  // past the right end
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(slider->value(), 100);
  Input::QueueRelease(1, {400, 110}, -1);
  world.RunFrames(2);
  slider->dragEnabled = false;
  // On a working slider this tap would give 10, so staying at 100 shows the tap was ignored. The
  // same tap then tests the other switch alone.
  Tap(120, 110);
  EXPECT_FLOAT_EQ(slider->value(), 100);
  slider->dragEnabled = true;
  slider->interactable = false;
  Tap(120, 110);
  EXPECT_FLOAT_EQ(slider->value(), 100);
}

class InputFieldTest : public UiFixture {
 protected:
  InputFieldTest() : canvas(MakeCanvas("Canvas")) {
    SceneObject& object = MakeElement("Password", canvas, {100, 100, 300, 50});
    object.AddComponent<Image>();
    field = &object.AddComponent<InputField>();
    label = &MakeElement("Text", object, {0, 0, 300, 50}).AddComponent<Text>();
    hint = &MakeElement("Placeholder", object, {0, 0, 300, 50}).AddComponent<Text>();
    hint->text = "Password";
    field->textComponent = label;
    field->placeholder = hint;
    field->contentType = InputField::ContentType::Password;
    field->onSubmit.AddListener([this](const std::string& s) { submitted.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
  }

  // The world outlives these lists and its teardown ends the edit: stop listening first.
  ~InputFieldTest() override {
    field->onEndEdit.RemoveAllListeners();
    field->onSubmit.RemoveAllListeners();
  }

  // Control characters count as keys here: \b deletes backwards and \n submits. The frame run lets
  // the field take in the text.
  void Type(std::string_view text) {
    Input::InjectText(text);
    world.RunFrames(1);
  }

  SceneObject& canvas;
  InputField* field;
  Text* label;
  Text* hint;
  std::vector<std::string> submitted, ended;
};

TEST_F(InputFieldTest, ShowsOneMaskCharacterPerTypedCharacterAndThePlaceholderOnlyWhenEmpty) {
  UiRenderer renderer;
  DrawList list;
  renderer.Collect(world, list);
  EXPECT_TRUE(hint->Enabled());
  Type("nope");  // not focused yet: ignored
  EXPECT_EQ(field->text(), "");
  Tap(200, 120);
  EXPECT_TRUE(field->isFocused());
  Type("sé3");
  EXPECT_EQ(field->text(), "sé3");
  EXPECT_EQ(label->text, "***");  // the accented letter is one character
  EXPECT_FALSE(hint->Enabled());
  // One more backspace than there are characters: the accented letter goes in one step, and
  // deleting from empty text changes nothing.
  Type("\b\b\b\b");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(label->text, "");
  EXPECT_TRUE(hint->Enabled());
  field->contentType = InputField::ContentType::Standard;
  Type("ab");
  EXPECT_EQ(label->text, "ab");
}

TEST_F(InputFieldTest, EnterSubmitsAndEndsTheEditAndALimitCapsTheLength) {
  field->characterLimit = 3;
  Tap(200, 120);
  // The limit of 3 drops the d, the newline submits "abc" and ends the edit, and the e then
  // arrives at a field without focus.
  Type("abcd\ne");
  EXPECT_EQ(field->text(), "abc");
  EXPECT_THAT(submitted, ElementsAre("abc"));
  EXPECT_THAT(ended, ElementsAre("abc"));
  EXPECT_FALSE(field->isFocused());
  // The limit applies to text set from code as well, focused or not.
  field->SetText("wxyz");
  EXPECT_EQ(field->text(), "wxy");
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEdit) {
  Tap(200, 120);
  Type("x");
  // Misses the field, which spans x 100-400, y 100-150. Losing focus this way ends the edit but
  // does not submit.
  Tap(500, 900);
  EXPECT_FALSE(field->isFocused());
  EXPECT_THAT(ended, ElementsAre("x"));
  EXPECT_TRUE(submitted.empty());
  Type("y");
  EXPECT_EQ(field->text(), "x");
}

TEST_F(UiFixture, AToggleFlipsOnClickAndShowsItsCheckMark) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& object = MakeElement("Music", canvas, {0, 0, 100, 100});
  object.AddComponent<Image>();
  auto& toggle = object.AddComponent<Toggle>();
  // Lies over the tapped point as a child of the toggle, so while shown it must not keep the tap
  // from reaching its parent.
  Image& check = MakeImage("Check", object, {10, 10, 80, 80});
  toggle.graphic = check;
  std::vector<bool> values;
  toggle.onValueChanged.AddListener([&](bool on) { values.push_back(on); });
  Tap(50, 50);
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(check.Enabled());
  Tap(50, 50);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(check.Enabled());
  // The toggle starts on, so the first tap reports false.
  EXPECT_THAT(values, ElementsAre(false, true));
}

}  // namespace
}  // namespace engine
