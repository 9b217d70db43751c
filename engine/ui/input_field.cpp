/*
 * Edits UTF-8 text by whole code points and mirrors it to the label and placeholder. Each edit
 * changes text_, refreshes the display and only then calls onValueChanged, so listeners find both
 * in step. Focus requests go through the current event system when there is one, which calls back
 * into SetFocused, where the end of an edit is reported.
 */
#include "engine/ui/input_field.h"

#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

bool IsContinuationByte(char c) {
  // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts characters.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    n += IsContinuationByte(c) ? 0 : 1;
  return n;
}

// Bytes of the first `count` code points of `s`.
size_t PrefixBytes(std::string_view s, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsContinuationByte(s[i])) continue;
    // Stops at the lead byte of the first character past the count, so none is split: two code
    // points of "aéb" take 3 bytes.
    if (seen == count) return i;
    ++seen;
  }
  return s.size();
}

void PopCodePoint(std::string& s) {
  while (!s.empty() && IsContinuationByte(s.back()))
    s.pop_back();
  if (!s.empty()) s.pop_back();
}

}  // namespace

void InputField::SetTextWithoutNotify(std::string_view text) {
  if (characterLimit > 0) text = text.substr(0, PrefixBytes(text, static_cast<size_t>(characterLimit)));
  text_.assign(text);
  UpdateDisplay();
}

void InputField::SetText(std::string_view text) {
  std::string before = text_;
  SetTextWithoutNotify(text);
  // The comparison follows the cut, so new text that differs only beyond the limit notifies
  // nobody.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::ProcessTyped(std::string_view typed) {
  size_t i = 0;
  while (i < typed.size()) {
    char c = typed[i];
    if (c == Input::kSubmit) {
      // onSubmit runs before onEndEdit, and anything typed after the submit character is dropped.
      onSubmit.Invoke(text_);
      DeactivateInputField();
      return;
    }
    if (c == Input::kBackspace) {
      ++i;
      if (text_.empty()) continue;
      PopCodePoint(text_);
      UpdateDisplay();
      onValueChanged.Invoke(text_);
      continue;
    }
    size_t end = i + 1;
    while (end < typed.size() && IsContinuationByte(typed[end]))
      ++end;
    std::string_view character = typed.substr(i, end - i);
    i = end;
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    // A full field skips the character but keeps reading, so a later backspace or submit still
    // works.
    if (characterLimit > 0 && CodePoints(text_) >= static_cast<size_t>(characterLimit)) continue;
    text_.append(character);
    UpdateDisplay();
    onValueChanged.Invoke(text_);
  }
}

void InputField::UpdateDisplay() {
  displayed_ = true;
  if (Text* label = textComponent.Get()) {
    if (contentType == ContentType::Password) {
      shown_.assign(CodePoints(text_), asteriskChar);
      label->text = shown_;
    } else {
      label->text = text_;
    }
  }
  if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
}

void InputField::Refresh() {
  Selectable::Refresh();
  // Later text changes update the display themselves, so this is needed only until the first
  // update.
  if (!displayed_) UpdateDisplay();
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (EventSystem* events = EventSystem::Current())
    events->SetFocus(this);
  else
    SetFocused(true);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  EventSystem* events = EventSystem::Current();
  if (events && events->Focused() == this)
    events->SetFocus(nullptr);
  else
    SetFocused(false);
}

void InputField::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  // The flag is already false here, so a listener calling DeactivateInputField returns at once.
  if (!focused_) onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(Vec2 /*position*/) {
  ActivateInputField();
}

void InputField::OnDeactivate() {
  Selectable::OnDeactivate();
  DeactivateInputField();
}

}  // namespace engine
