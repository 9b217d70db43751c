// A small debug panel: whether an access token is stored (a masked placeholder, never the token)
// and the ids of the player's collectibles. Development only; the store opens it with a key.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace game {

class AccessTok : public engine::Component {
 public:
  static inline AccessTok* Instance = nullptr;
  // What the field shows when a token is stored.
  static constexpr const char* kMaskedToken =
      "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

  engine::Ref<engine::InputField> input;
  engine::Ref<engine::Text> textt;

  // Appends a space and `id` in decimal to the label.
  void CollectionIDs(int id);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;
};

}  // namespace game
