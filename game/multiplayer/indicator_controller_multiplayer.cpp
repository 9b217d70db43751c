/*
 * Builds the wanted text of the assigned labels each frame and passes it to Show, which writes
 * only on a change; the score comes from the round controller's live field, the other values from
 * the preferences store.
 */
#include "game/multiplayer/indicator_controller_multiplayer.h"

#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/game_controller_multiplayer.h"

namespace game {

namespace {
void Show(const engine::Ref<engine::Text>& label, std::string text) {
  // The comparison leaves a label with the right text untouched, so running every frame causes no
  // needless assignments.
  engine::Text* t = label.Get();
  if (t && t->text != text) t->text = std::move(text);
}
}  // namespace

void IndicatorControllerMultiplayer::EveryFrame() {
  if (textScore && gameControllerMultiplayer)
    Show(textScore, defaultStringScore + std::to_string(gameControllerMultiplayer->score));
  if (textScoreResult) {
    valueUpdateTextResultScore = engine::Prefs::GetInt(PrefKeys::ScoreResult, 0);
    // A stored 0, which is also the default for a missing key, blanks this label, whereas the best
    // score below would read "Best score: 0".
    Show(textScoreResult, valueUpdateTextResultScore != 0
                              ? "Latest score: " + std::to_string(valueUpdateTextResultScore)
                              : "");
  }
  if (textScoreResultBest)
    Show(textScoreResultBest, "Best score: " + std::to_string(engine::Prefs::GetInt(PrefKeys::HighScore, 0)));
  if (textCoin) Show(textCoin, defaultStringCoin + std::to_string(engine::Prefs::GetInt(PrefKeys::Coin, 0)));
  if (textValue) {
    valueUpdateTextValue = engine::Prefs::GetInt(PrefKeys::ScoreResult, 0);
    Show(textValue, valueUpdateTextValue != 0 ? std::to_string(valueUpdateTextValue) : "");
  }
  if (textCoinLastRound) {
    valueUpdateTextCoinLastRound = engine::Prefs::GetInt(PrefKeys::TextCoinLastRound, 0);
    // A 0 is printed here, unlike in textValue, so a round without coins shows "0".
    Show(textCoinLastRound, std::to_string(valueUpdateTextCoinLastRound));
  }
}

}  // namespace game
