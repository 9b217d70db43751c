#include "game/store/access_tok.h"

#include "engine/prefs/prefs.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/data/pref_keys.h"
#include "game/store/skin_holder.h"

namespace game {

void AccessTok::CollectionIDs(int id) {
  if (engine::Text* label = textt.Get()) label->text += " " + std::to_string(id);
}

void AccessTok::OnCreate() {
  Instance = this;
}

void AccessTok::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AccessTok::OnFirstFrame() {
  if (engine::InputField* field = input.Get()) {
    // The field never holds the token: it stays empty, and its placeholder says whether one is
    // stored. It cannot be edited.
    field->SetTextWithoutNotify("");
    field->interactable = false;
    if (auto* placeholder = dynamic_cast<engine::Text*>(field->placeholder.Get()))
      placeholder->text = engine::Prefs::HasProtected(PrefKeys::AccessToken) ? kMaskedToken : "";
    field->UpdateDisplay();
  }
  if (SkinHolder::Instance)
    for (int id : SkinHolder::Instance->collectibleIds)
      CollectionIDs(id);
}

}  // namespace game
