// The share button: composes "Beat my  score: <highScore><appLink>" and, as the desktop has no
// share sheet, puts it on the clipboard and shows a short "copied" note.
#pragma once

#include <string>

#include "engine/core/component.h"

class ShareController : public engine::Component {
 public:
  std::string subject;                        // the product's name, read on the first frame
  std::string appLink;                        // the studio's store link (a deployment setting)
  engine::SceneObject* copiedNote = nullptr;  // shown for kNoteSeconds of real time after a share
  static constexpr double kNoteSeconds = 1.5;

  void OnFirstFrame() override;
  void EveryFrame() override;
  // The text of a share: the preferences entry "highScore" (missing reads 0), then the link.
  std::string ComposeShareText() const;
  // Composes the text and hands it to the clipboard.
  void Share();

 private:
  double noteUntil_ = -1;
};
