// How the unattended player answers a continue offer (--autoplay-offer decline|pay|ad).
#pragma once

#include <optional>
#include <string_view>

namespace app {

enum class OfferChoice { Decline, Pay, Ad };

// The stages of one offer's answer.
enum class OfferStage { Open, PayAsked, PayConfirmed, AdAsked, FallBack };

std::optional<OfferChoice> ParseOfferChoice(std::string_view text);

}  // namespace app
