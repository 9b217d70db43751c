// One headless game process in the unattended two-player mode, with its own data folder and player
// and its output (standard output and the log) in a file, and the `match:` lines it printed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/prefs_store.h"
#include "game/data/pref_keys.h"
#include "support/child_process.h"

namespace two_players {

inline std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Game {
 public:
  Game(const std::filesystem::path& folder, const std::string& token, const std::vector<std::string>& env,
       double seconds)
      : data_(folder / "data"), output_(folder / "game.out") {
    std::filesystem::create_directories(folder);
    const char* bin = std::getenv("SWITCHBACK_TEST_BIN_DIR");
    std::vector<std::string> args{"--headless",
                                  "--autoplay-mode",
                                  "two-players",
                                  "--seconds",
                                  std::to_string(seconds),
                                  "--data-dir",
                                  data_.string(),
                                  "switchback://mylink?access_token=" + token};
    pid_ = test_support::StartWithOutput(std::filesystem::path(bin ? bin : ".") / "switchback", args, env,
                                         output_);
  }
  ~Game() { Kill(); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool Started() const { return pid_ > 0; }
  std::string Output() const { return Text(output_); }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // SIGKILL: the game is gone without a word, as a phone that dies or is switched off.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The stored balance, read with the game's own key once it has quit.
  int StoredCoin() const {
    engine::PrefsStore prefs;
    if (!prefs.Open(data_ / "prefs.sqlite3")) return -1000;
    return prefs.GetInt(PrefKeys::Coin);
  }

 private:
  std::filesystem::path data_;
  std::filesystem::path output_;
  pid_t pid_ = -1;
};

struct MatchLine {
  std::string result, room;
  int master = -1, score = -1, coin = 0;
  double seconds = 0;
  std::string end;  // decided, opponent-left, connection-lost or unfinished
};

inline std::vector<MatchLine> MatchLines(const std::string& output) {
  static const std::regex line(
      R"(match: result=(win|lose|none) room=(\S+) master=([01]) score=(\d+) coin=(-?\d+) seconds=([0-9.]+)(?: end=(\S+))?)");
  std::vector<MatchLine> lines;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    lines.push_back({m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stod(m[6]), m[7]});
  }
  return lines;
}

}  // namespace two_players
