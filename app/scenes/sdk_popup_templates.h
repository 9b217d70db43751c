// The SDK popups' templates: the status popup, the payment confirmation (and its older all-text
// form), and the transaction result. Each builds a full-screen dim layer that blocks touches with a
// light popup card in the middle.
#pragma once

#include "engine/core/template.h"

namespace app {

engine::Template MakeStatusPopupTemplate();
engine::Template MakeConfirmationPopupTemplate();
engine::Template MakeClassicConfirmationPopupTemplate();
engine::Template MakeTransactionResultPopupTemplate();

// Clips the payment popups play (names of the game's generated effects).
inline constexpr const char* kPopupShowSound = "Switch";
inline constexpr const char* kPopupPaySound = "ButtonClick";
inline constexpr const char* kPopupCongratsSound = "Coin";

}  // namespace app
