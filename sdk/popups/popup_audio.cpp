/*
 * Plays named clips through one output shared by every player, while each player keeps its own
 * list.
 */
#include "sdk/popups/popup_audio.h"

namespace OrvikSDK {
namespace {

std::function<void(std::string_view)>& Output() {
  static std::function<void(std::string_view)> output;
  return output;
}

}  // namespace

void PopupAudioSource::Play() {
  // An unset clip name is neither recorded nor sent.
  if (clip.empty()) return;
  played_.push_back(clip);
  if (Output()) Output()(clip);
}

void PopupAudioSource::SetOutput(std::function<void(std::string_view clip)> output) {
  Output() = std::move(output);
}

}  // namespace OrvikSDK
