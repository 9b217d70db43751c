/*
 * Holds one process-wide input state and turns queued raw events into touches, buttons, keys and
 * text for each frame. The Queue and Inject functions only record input; Update opens a new frame
 * with StartFrame, then hands events to Apply until one has to wait. The Get functions read what
 * that Update left, so a press queued in mid-frame shows at the next Update. Scroll steps and
 * typed text skip the event queue and are handed over whole on each Update. Nothing here takes a
 * lock, so callers must share one thread.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr size_t kKeyNameCapacity = 24;
constexpr size_t kMaxKeys = 32;
constexpr int kMouseButtons = 3;

bool SameKeyName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Holds the name inside the event or key slot, so the caller's string may go away once the Queue
// call returns. Set keeps at most the first 24 bytes and adds no terminator.
struct KeyName {
  std::array<char, kKeyNameCapacity> chars{};
  uint8_t length = 0;

  void Set(std::string_view name) {
    length = static_cast<uint8_t>(std::min(name.size(), kKeyNameCapacity));
    std::memcpy(chars.data(), name.data(), length);
  }
  std::string_view View() const { return {chars.data(), length}; }
};

struct KeyState {
  KeyName name;
  bool held = false;
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
};

struct RawEvent {
  enum class Kind : uint8_t { Press, Move, Release, CancelAll, MouseMotion, KeyDown, KeyUp };
  Kind kind = Kind::Move;
  int pointer = 0;
  int button = -1;
  Vec2 position;
  KeyName key;
};

struct MouseButtonState {
  bool held = false, down = false, up = false;
};

struct InputState {
  InputState() {
    touches.reserve(Input::kMaxTouches);
    queue.reserve(256);
    typed.reserve(64);
    pendingText.reserve(64);
  }

  std::vector<Touch> touches;
  std::array<KeyState, kMaxKeys> keys{};
  size_t keyCount = 0;
  std::array<MouseButtonState, kMouseButtons> mouse{};
  Vec2 mousePosition;
  float scroll = 0;         // wheel steps this frame (+ towards the player: the content moves up)
  float pendingScroll = 0;  // wheel steps since the last frame
  std::vector<RawEvent> queue;
  std::string typed;
  std::string pendingText;
  World::HookId hook = 0;
};

InputState& State() {
  static InputState state;
  return state;
}

Touch* FindTouch(InputState& s, int pointer) {
  for (auto& t : s.touches)
    if (t.fingerId == pointer) return &t;
  return nullptr;
}

KeyState* FindKey(InputState& s, std::string_view name) {
  for (size_t i = 0; i < s.keyCount; ++i)
    if (SameKeyName(s.keys[i].name.View(), name)) return &s.keys[i];
  return nullptr;
}

KeyState* FindOrAddKey(InputState& s, std::string_view name) {
  if (KeyState* k = FindKey(s, name)) return k;
  if (s.keyCount == kMaxKeys) return nullptr;  // more than 32 keys at once: the rest are ignored
  KeyState& k = s.keys[s.keyCount++];
  // StartFrame packs held keys to the front and leaves old entries behind them, so a reused slot
  // must be wiped first.
  k = KeyState{};
  k.name.Set(name);
  return &k;
}

bool ValidButton(int button) {
  return button >= 0 && button < kMouseButtons;
}

// Ends the previous frame: lifted touches go, held ones become stationary, edge flags clear.
void StartFrame(InputState& s) {
  std::erase_if(s.touches, [](const Touch& t) { return IsTouchOver(t.phase); });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  for (auto& m : s.mouse)
    m.down = m.up = false;
  // Packs the keys still held to the front: with A held, B released and C held, the array becomes
  // A, C and keyCount 2. A released key thus keeps its slot for the one frame in which its up flag
  // can be read.
  size_t kept = 0;
  for (size_t i = 0; i < s.keyCount; ++i) {
    KeyState k = s.keys[i];
    if (!k.held) continue;
    k.down = k.up = false;
    s.keys[kept++] = k;
  }
  s.keyCount = kept;
  s.typed.clear();
  // typed is empty by now, so the swap also empties pendingText.
  s.typed.swap(s.pendingText);
}

// Applies one event; false when it has to wait for the next frame.
bool Apply(InputState& s, const RawEvent& e) {
  switch (e.kind) {
    case RawEvent::Kind::Press: {
      // A button that went up this frame cannot go down again in it. As with the other false
      // returns in Apply, nothing has been changed yet, so the same event can be applied afresh
      // next frame.
      if (ValidButton(e.button) && s.mouse[static_cast<size_t>(e.button)].up) return false;
      bool makesTouch = e.button == -1 || e.button == 0;
      if (makesTouch) {
        Touch* t = FindTouch(s, e.pointer);
        if (t && IsTouchOver(t->phase)) return false;
        // A second press of a pointer already down adds no duplicate. With 10 touches present the
        // new one is dropped, and its later moves and release find no touch to change.
        if (!t && static_cast<int>(s.touches.size()) < Input::kMaxTouches)
          s.touches.push_back({e.pointer, e.position, {}, TouchPhase::Began});
      }
      if (ValidButton(e.button)) {
        auto& m = s.mouse[static_cast<size_t>(e.button)];
        if (!m.held) m.down = true;
        m.held = true;
      }
      if (e.pointer == Input::kMousePointer) s.mousePosition = e.position;
      return true;
    }
    case RawEvent::Kind::Move: {
      if (Touch* t = FindTouch(s, e.pointer); t && !IsTouchOver(t->phase)) {
        // Adds up over all moves of the frame: from (10, 10) by way of (14, 10) to (15, 12) the
        // delta is (5, 2).
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // A touch that moves in its first frame stays Began: readers need that to see the start,
        // and Release needs it to know it must wait.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      }
      if (e.pointer == Input::kMousePointer) s.mousePosition = e.position;
      return true;
    }
    case RawEvent::Kind::Release: {
      if (ValidButton(e.button) && s.mouse[static_cast<size_t>(e.button)].down) return false;
      if (Touch* t = FindTouch(s, e.pointer); t && (e.button == -1 || e.button == 0)) {
        // Began must last a full frame. The next StartFrame turns it into Stationary, and the
        // retried release then ends the touch.
        if (t->phase == TouchPhase::Began) return false;
        if (!IsTouchOver(t->phase)) {
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          t->phase = TouchPhase::Ended;
        }
      }
      if (ValidButton(e.button)) {
        auto& m = s.mouse[static_cast<size_t>(e.button)];
        if (m.held) m.up = true;
        m.held = false;
      }
      if (e.pointer == Input::kMousePointer) s.mousePosition = e.position;
      return true;
    }
    // Does not wait as Release does: a touch that is still Began goes straight to Canceled, and a
    // key pressed in this frame shows down and up together.
    case RawEvent::Kind::CancelAll: {
      for (auto& t : s.touches)
        if (!IsTouchOver(t.phase)) t.phase = TouchPhase::Canceled;
      for (auto& m : s.mouse) {
        if (m.held) m.up = true;
        m.held = false;
      }
      for (size_t i = 0; i < s.keyCount; ++i) {
        if (s.keys[i].held) s.keys[i].up = true;
        s.keys[i].held = false;
      }
      return true;
    }
    case RawEvent::Kind::MouseMotion:
      s.mousePosition = e.position;
      return true;
    case RawEvent::Kind::KeyDown: {
      KeyState* k = FindOrAddKey(s, e.key.View());
      // With the key table full the event counts as applied; returning false would hold up the
      // queue behind it.
      if (!k) return true;
      if (k->up) return false;
      if (!k->held) k->down = true;
      k->held = true;
      return true;
    }
    case RawEvent::Kind::KeyUp: {
      KeyState* k = FindKey(s, e.key.View());
      if (!k) return true;
      if (k->down) return false;
      if (k->held) k->up = true;
      k->held = false;
      return true;
    }
  }
  return true;
}

RawEvent PointerEvent(RawEvent::Kind kind, int pointer, Vec2 position, int button) {
  RawEvent e;
  e.kind = kind;
  e.pointer = pointer;
  e.position = position;
  e.button = button;
  return e;
}

RawEvent KeyEvent(RawEvent::Kind kind, std::string_view name) {
  RawEvent e;
  e.kind = kind;
  e.key.Set(name);
  return e;
}

}  // namespace

World::HookId Input::Attach(World& world) {
  Reset();
  InputState& s = State();
  s.hook = world.AddFrameStartHook([] { Input::Update(); });
  return s.hook;
}

void Input::Detach(World& world) {
  InputState& s = State();
  // Hook 0 means not attached, so a second Detach removes no hook and just clears the state again.
  if (s.hook) world.RemoveFrameStartHook(s.hook);
  s.hook = 0;
  Reset();
}

// Traced for InjectTap: the first Update applies the press (Began) and stops at the release; the
// second makes the touch Stationary, then Ended; the third removes it.
void Input::Update() {
  InputState& s = State();
  StartFrame(s);
  s.scroll = s.pendingScroll;
  s.pendingScroll = 0;
  size_t applied = 0;
  // Stops at the first event that must wait and keeps it with all that follow, since applying
  // later ones first would break their order.
  while (applied < s.queue.size() && Apply(s, s.queue[applied]))
    ++applied;
  s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));
}

void Input::Reset() {
  InputState& s = State();
  s.touches.clear();
  s.keyCount = 0;
  s.mouse = {};
  s.mousePosition = {};
  s.scroll = s.pendingScroll = 0;
  s.queue.clear();
  s.typed.clear();
  s.pendingText.clear();
}

int Input::touchCount() {
  return static_cast<int>(State().touches.size());
}

// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws
// as well.
const Touch& Input::GetTouch(int index) {
  return State().touches.at(static_cast<size_t>(index));
}

// The span points into the live vector, so it holds only until the next Update or Reset.
std::span<const Touch> Input::Touches() {
  return State().touches;
}

Vec2 Input::mousePosition() {
  return State().mousePosition;
}

float Input::mouseScrollDelta() {
  return State().scroll;
}

void Input::QueueScroll(float steps) {
  State().pendingScroll += steps;
}

bool Input::GetMouseButton(int button) {
  return ValidButton(button) && State().mouse[static_cast<size_t>(button)].held;
}

bool Input::GetMouseButtonDown(int button) {
  return ValidButton(button) && State().mouse[static_cast<size_t>(button)].down;
}

bool Input::GetMouseButtonUp(int button) {
  return ValidButton(button) && State().mouse[static_cast<size_t>(button)].up;
}

bool Input::GetKey(std::string_view name) {
  const KeyState* k = FindKey(State(), name);
  return k && k->held;
}

bool Input::GetKeyDown(std::string_view name) {
  const KeyState* k = FindKey(State(), name);
  return k && k->down;
}

bool Input::GetKeyUp(std::string_view name) {
  const KeyState* k = FindKey(State(), name);
  return k && k->up;
}

bool Input::anyKeyDown() {
  InputState& s = State();
  for (size_t i = 0; i < s.keyCount; ++i)
    if (s.keys[i].down) return true;
  return false;
}

std::string_view Input::TextTyped() {
  return State().typed;
}

void Input::QueuePress(int pointer, Vec2 position, int button) {
  State().queue.push_back(PointerEvent(RawEvent::Kind::Press, pointer, position, button));
}

void Input::QueueMove(int pointer, Vec2 position) {
  State().queue.push_back(PointerEvent(RawEvent::Kind::Move, pointer, position, -1));
}

void Input::QueueRelease(int pointer, Vec2 position, int button) {
  State().queue.push_back(PointerEvent(RawEvent::Kind::Release, pointer, position, button));
}

void Input::QueueCancelAll() {
  RawEvent e;
  e.kind = RawEvent::Kind::CancelAll;
  State().queue.push_back(e);
}

void Input::QueueMouseMotion(Vec2 position) {
  State().queue.push_back(PointerEvent(RawEvent::Kind::MouseMotion, kMousePointer, position, -1));
}

void Input::QueueKeyDown(std::string_view name) {
  State().queue.push_back(KeyEvent(RawEvent::Kind::KeyDown, name));
  // The editing keys also reach input fields, in order with the typed text.
  if (SameKeyName(name, "Backspace")) QueueText(std::string_view(&kBackspace, 1));
  if (SameKeyName(name, "Return") || SameKeyName(name, "Keypad Enter"))
    QueueText(std::string_view(&kSubmit, 1));
}

void Input::QueueKeyUp(std::string_view name) {
  State().queue.push_back(KeyEvent(RawEvent::Kind::KeyUp, name));
}

void Input::QueueText(std::string_view utf8) {
  State().pendingText.append(utf8);
}

void Input::InjectTap(float x, float y) {
  QueuePress(kMousePointer, {x, y}, 0);
  QueueRelease(kMousePointer, {x, y}, 0);
}

// Goes through QueueKeyDown, so injecting "Return" or "Backspace" also adds its control character
// to the typed text.
void Input::InjectKey(std::string_view name) {
  QueueKeyDown(name);
  QueueKeyUp(name);
}

}  // namespace engine
