/*
 * Holds one process-wide set of settings and flags behind free functions that read or write it
 * directly. Quit merely raises a flag, which stays up until ResetQuit, so whoever runs the loop
 * has to poll it.
 */
#include "engine/core/application.h"

namespace engine::Application {
namespace {
struct State {
  int targetFrameRate = 60;
  int vSyncCount = 1;
  std::string productName = "Switchback";
  std::string version = "0.0.0";
  bool quit = false;
  bool focused = true;
};
// Built on the first call, so even another file's static initialiser can use these functions.
State& S() {
  static State state;
  return state;
}
}  // namespace

int TargetFrameRate() {
  return S().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
  S().targetFrameRate = fps;
}
int VSyncCount() {
  return S().vSyncCount;
}
void SetVSyncCount(int count) {
  S().vSyncCount = count;
}
const std::string& ProductName() {
  return S().productName;
}
const std::string& Version() {
  return S().version;
}
void SetProductInfo(std::string name, std::string version) {
  S().productName = std::move(name);
  S().version = std::move(version);
}
void Quit() {
  S().quit = true;
}
bool IsQuitRequested() {
  return S().quit;
}
void ResetQuit() {
  S().quit = false;
}
bool IsFocused() {
  return S().focused;
}
void SetFocused(bool focused) {
  S().focused = focused;
}

}  // namespace engine::Application
