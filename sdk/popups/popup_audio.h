// A popup's own sound player: holds one clip name at a time and plays it through the output the app
// connects (the audio device); without an output it only keeps count, which is what tests read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace OrvikSDK {

class PopupAudioSource : public engine::Component {
 public:
  std::string clip;

  void Play();
  // Every clip this player played, oldest first.
  const std::vector<std::string>& Played() const { return played_; }

  // Where played clips go (the app's audio); empty: nowhere.
  static void SetOutput(std::function<void(std::string_view clip)> output);

 private:
  std::vector<std::string> played_;
};

}  // namespace OrvikSDK
