// Keys of the settings screen's own images: the screen-shape pictures and the switch's parts.
#pragma once

#include <string_view>

namespace game::art::keys {

inline constexpr std::string_view kDeviceTablet = "device_tablet";               // about 4:3 or squarer
inline constexpr std::string_view kDevicePhoneClassic = "device_phone_classic";  // about 16:9
inline constexpr std::string_view kDevicePhoneModern = "device_phone_modern";    // taller, with a notch
inline constexpr std::string_view kSwitchTrack = "switch_track";                 // a switch's groove
inline constexpr std::string_view kSwitchKnob = "switch_knob";                   // the knob that slides

}  // namespace game::art::keys
