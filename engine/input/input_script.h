// Input scripts: timed actions that drive a run without a person (`--script FILE`).
//
// One action per line:
//   <seconds> tap <x> <y>        a press and release at screen pixels (x, y)
//   <seconds> click <name>       presses the button (or other control) on the first active scene
//                                object of that name, at the centre of its rectangle, through the
//                                same pointer path as a person; the name is the rest of the line
//   <seconds> key <key name>     a key going down and up ("Escape", "Space", "B", "F12" ...)
// Blank lines and lines starting with '#' are ignored. Times are real seconds since the run
// started (the world's unscaled time), so a script still acts while the game is paused at time
// scale 0; they may not go backwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct ScriptAction {
  enum class Kind { Tap, Click, Key };
  double time = 0;
  Kind kind = Kind::Tap;
  Vec2 point;            // Tap
  std::string argument;  // Click: object name; Key: key name
  int line = 0;          // 1-based line in the script, for messages
};

struct InputScript {
  std::vector<ScriptAction> actions;
};

// False with `error` naming the line ("line 4: ...") when a line is malformed.
bool ParseInputScript(std::string_view text, InputScript& out, std::string& error);
// Reads and parses a file; the error names the file too.
bool LoadInputScript(const std::filesystem::path& file, InputScript& out, std::string& error);

}  // namespace engine
