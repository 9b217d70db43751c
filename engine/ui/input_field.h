// A one-line text entry. A click focuses it (a press anywhere else, or Enter, ends the edit);
// while focused it takes the frame's typed text from Input. Its `textComponent` shows the text,
// or one '*' per character in Password mode; its `placeholder` label is shown only while the
// text is empty. `characterLimit` counts characters (UTF-8 code points); 0 means no limit.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, Password };

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  char asteriskChar = '*';
  Event<const std::string&> onValueChanged;  // after every change
  Event<const std::string&> onEndEdit;       // focus lost (Enter included)
  Event<const std::string&> onSubmit;        // Enter

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);  // cut to the limit; calls onValueChanged when it changed
  void SetTextWithoutNotify(std::string_view text);

  bool isFocused() const { return focused_; }
  // Focuses / unfocuses it (through the event system, when there is one).
  void ActivateInputField();
  void DeactivateInputField();

  // Applies typed text: characters are added, Input::kBackspace removes the last character,
  // Input::kSubmit submits and ends the edit. Other control characters are ignored.
  void ProcessTyped(std::string_view typed);

  // Shows the text (or its mask) and the placeholder as they should be now.
  void UpdateDisplay();

  void Refresh() override;
  void OnPointerClick(Vec2 position) override;
  void OnDeactivate() override;

 private:
  friend class EventSystem;
  void SetFocused(bool focused);

  std::string text_;
  std::string shown_;
  bool focused_ = false;
  bool displayed_ = false;
};

}  // namespace engine
