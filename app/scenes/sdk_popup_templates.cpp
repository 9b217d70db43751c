/*
 * Builds four popups as templates: a name plus a function that fills an empty root object when the
 * template is used. Card gives the root a full-size rect, a dim layer and a light card, and
 * returns the card. The popup component then goes on the root, while its pictures, labels and
 * buttons go on the card and are handed over through the component's fields. Empty texts and
 * picture keys are slots with no content yet; only place, size and style are settled here. The
 * confirmation forms wire their own buttons, while the status popup's button gets no listener.
 */
#include "app/scenes/sdk_popup_templates.h"

#include "app/scenes/ui_kit.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene/animator.h"
#include "game/common/scene_names.h"
#include "game/content/art/art_keys.h"
#include "sdk/manager/status_popup.h"
#include "sdk/manager/transform_rotater.h"
#include "sdk/popups/confirmation_popup.h"
#include "sdk/popups/confirmation_popup_v2.h"
#include "sdk/popups/popup_animations.h"
#include "sdk/popups/transaction_result_popup.h"

namespace app {
namespace {

using engine::SceneObject;
using engine::Vec2;
using ui::PanelStyle;

// The dim layer and the card; returns the card.
SceneObject& Card(SceneObject& root, Vec2 size) {
  // The root gets its rect before any child is added, because the dim layer and the card are laid
  // out inside it. Stretching makes the popup cover whatever parent it is placed under.
  root.AddComponent<engine::RectTransform>().StretchToParent();
  ui::MakeBackdrop(root, "Dim");
  return ui::MakePanel(root, "Panel", size, PanelStyle::Light).Object();
}

// A turning spinner shown while a payment runs.
engine::Image& Spinner(SceneObject& parent, Vec2 position) {
  // Both callers pass a button's object and {0, 0}, so the spinner turns in the middle of the
  // button that started the payment.
  auto& spinner = ui::MakeIcon(parent, "Waiting", game::art::keys::kSpinner, position, {64, 64});
  spinner.Object().AddComponent<OrvikSDK::TransformRotater>().Speed = 240;
  return spinner;
}

}  // namespace

engine::Template MakeStatusPopupTemplate() {
  return {"StatusPopup", [](SceneObject& root) {
            SceneObject& card = Card(root, {440, 560});
            auto& popup = root.AddComponent<OrvikSDK::StatusPopup>();
            // Positions count from the card's centre with y down. The card is 560 high, so it runs
            // from -280 to 280; the button at 200 is 84 high and ends at 242, which leaves 38
            // units under it.
            popup.Image = ui::MakeIcon(card, "Image", "", {0, -150}, {130, 130});
            popup.TitleText =
                ui::MakeLabel(card, "Title", "", {0, -60}, {400, 56}, ui::kTitleSize, PanelStyle::Light);
            popup.TitleText->bold = true;
            popup.DescriptionText =
                ui::MakeLabel(card, "Description", "", {0, 50}, {370, 150}, ui::kBodySize, PanelStyle::Light);
            popup.DescriptionText->color = ui::kTextMuted;
            // No listener is attached and the caption is empty, so both must come from whoever
            // holds ActionButton. The name is a shared constant; keep using it rather than a
            // literal.
            popup.ActionButton =
                ui::MakeButton(card, game::object_names::kActionButton, "", {0, 200}, {380, 84});
          }};
}

engine::Template MakeConfirmationPopupTemplate() {
  return {"ConfirmationPopup", [](SceneObject& root) {
            SceneObject& card = Card(root, {460, 640});
            auto& popup = root.AddComponent<OrvikSDK::ConfirmationPopupV2>();
            popup.GameImage = ui::MakeIcon(card, "GameImage", game::art::keys::kLogo, {0, -205}, {120, 120});
            popup.ApplicationTitle = ui::MakeLabel(card, "ApplicationTitle", "", {0, -120}, {400, 52},
                                                   ui::kTitleSize, PanelStyle::Light);
            popup.ApplicationTitle->bold = true;
            popup.DescriptionText =
                ui::MakeLabel(card, "Description", "", {0, -40}, {390, 90}, ui::kBodySize, PanelStyle::Light);
            popup.DescriptionText->color = ui::kTextMuted;
            // The icon is 64 wide at x -80 and ends at -48; the price box is 160 wide at x 50 and
            // starts at -30. The text is aligned left, so the gap between them stays the same for
            // short and long amounts.
            popup.CurrencyImage = ui::MakeIcon(card, "CurrencyImage", "", {-80, 50}, {64, 64});
            engine::Text& price = ui::MakeLabel(card, "Price", "", {50, 50}, {160, 64}, 44, PanelStyle::Light,
                                                engine::TextAnchor::MiddleLeft);
            price.bold = true;
            popup.PriceText = price;
            auto& pay = ui::MakeButton(card, "PayButton", "Pay", {0, 150}, {320, 84});
            // The popup keeps the label inside the button, not the button itself, so it can
            // replace "Pay" without touching the click wiring.
            popup.ConfirmButtonText = ui::ButtonCaption(pay);
            popup.WaitingImage = Spinner(pay.Object(), {0, 0});
            auto& cancel = ui::MakeButton(card, "CancelButton", "Cancel", {0, 250}, {240, 70},
                                          ui::ButtonStyle::Secondary);
            // The listener holds a Ref instead of a plain reference. If the popup is gone when the
            // click arrives, Get() gives null and nothing happens.
            pay.onClick.AddListener([p = engine::Ref<OrvikSDK::ConfirmationPopupV2>(popup)] {
              if (auto* shown = p.Get()) shown->Confirm();
            });
            cancel.onClick.AddListener([p = engine::Ref<OrvikSDK::ConfirmationPopupV2>(popup)] {
              if (auto* shown = p.Get()) shown->Cancel();
            });
            // The animator belongs to the card, a sibling of the dim layer, so the two are not
            // driven as one object.
            auto& animator = card.AddComponent<engine::Animator>();
            animator.controller = OrvikSDK::PopupAnimatorController();
            popup.animator = animator;
            popup.ShowSound = kPopupShowSound;
            popup.PaySound = kPopupPaySound;
            popup.CongratsSound = kPopupCongratsSound;
            // No field passes this source to the popup. It is placed on the same object as the
            // popup component, so keep the two together.
            root.AddComponent<engine::AudioSource>();
          }};
}

engine::Template MakeClassicConfirmationPopupTemplate() {
  return {"ClassicConfirmationPopup", [](SceneObject& root) {
            SceneObject& card = Card(root, {460, 680});
            auto& popup = root.AddComponent<OrvikSDK::ConfirmationPopup>();
            // Every line shares one box, 400 x 44 at x 0, and differs only in name, height and
            // font size. The detail rows from -160 to 20 are 45 apart, so boxes 44 high leave one
            // unit between them; a taller box would overlap.
            auto line = [&](const char* name, float y, int size) -> engine::Text& {
              return ui::MakeLabel(card, name, "", {0, y}, {400, 44}, size, PanelStyle::Light);
            };
            engine::Text& title = line("PopupTitle", -280, ui::kTitleSize);
            title.text = "Confirm payment";
            title.bold = true;
            popup.PopupTitleText = title;
            engine::Text& description = line("PopupDescription", -230, ui::kBodySize);
            description.text = "Check the details before you pay.";
            popup.PopupDescriptionText = description;
            popup.ApplicationTitle = line("ApplicationTitle", -160, ui::kBodySize);
            popup.ToText = line("To", -115, ui::kBodySize);
            popup.TypeText = line("Type", -70, ui::kBodySize);
            popup.DescriptionText = line("Description", -25, ui::kBodySize);
            popup.CurrencyText = line("Currency", 20, ui::kBodySize);
            popup.AmountText = line("Amount", 70, 40);
            auto& confirm = ui::MakeButton(card, "ConfirmButton", "Confirm", {0, 170}, {320, 84});
            popup.ConfirmButtonText = ui::ButtonCaption(confirm);
            popup.WaitingImage = Spinner(confirm.Object(), {0, 0});
            auto& cancel = ui::MakeButton(card, "CancelButton", "Cancel", {0, 270}, {240, 70},
                                          ui::ButtonStyle::Secondary);
            confirm.onClick.AddListener([p = engine::Ref<OrvikSDK::ConfirmationPopup>(popup)] {
              if (auto* shown = p.Get()) shown->Confirm();
            });
            cancel.onClick.AddListener([p = engine::Ref<OrvikSDK::ConfirmationPopup>(popup)] {
              if (auto* shown = p.Get()) shown->Cancel();
            });
          }};
}

engine::Template MakeTransactionResultPopupTemplate() {
  return {
      "TransactionResultPopup", [](SceneObject& root) {
        SceneObject& card = Card(root, {400, 300});
        // A note, not a question: it may stay up while the game is frozen (it closes on game
        // time), so the controls under it keep working.
        for (SceneObject* layer : {root.FindChild("Dim"), &card}) {
          // FindChild depends on the name "Dim" given in Card. A layer that isn't found, or has no
          // image, is skipped.
          if (auto* image = layer ? layer->GetComponent<engine::Image>() : nullptr)
            image->raycastTarget = false;
        }
        auto& popup = root.AddComponent<OrvikSDK::TransactionResultPopup>();
        // The tick and the cross share one place and size, so only one of them should show at a
        // time. The choice is not made here; the popup receives whole objects that it can switch
        // on or off.
        popup.SuccessScutcheon =
            ui::MakeIcon(card, "Success", game::art::keys::kIconTick, {0, -30}, {100, 100}).Object();
        popup.FailScutcheon =
            ui::MakeIcon(card, "Fail", game::art::keys::kIconCross, {0, -30}, {100, 100}).Object();
        popup.MessageText =
            ui::MakeLabel(card, "Message", "", {0, 85}, {360, 80}, ui::kCaptionSize, PanelStyle::Light);
      }};
}

}  // namespace app
