// The game's colours: a bright candy night. Deep indigo sky, warm and minty characters, gold coins,
// pink gems, all outlined in the same dark ink so every object reads like a sticker.
#pragma once

#include "game/content/art/art_tools.h"

namespace game::art::palette {

inline constexpr ColorF kInk = Rgb(0x1c1240);  // outlines and pupils
inline constexpr ColorF kSkyTop = Rgb(0x140f3a);
inline constexpr ColorF kSkyMiddle = Rgb(0x2b1a63);
inline constexpr ColorF kSkyBottom = Rgb(0x4a2277);
inline constexpr ColorF kNebulaPink = Rgb(0xff5fa8);
inline constexpr ColorF kNebulaBlue = Rgb(0x3fa7ff);
inline constexpr ColorF kStar = Rgb(0xfff6d8);

inline constexpr ColorF kMint = Rgb(0x5cf2c8);  // the runner
inline constexpr ColorF kMintShade = Rgb(0x18a98f);
inline constexpr ColorF kBlush = Rgb(0xff7eb0);
inline constexpr ColorF kEyeWhite = Rgb(0xffffff);

inline constexpr ColorF kCrimson = Rgb(0xff3d5a);  // spiky enemy
inline constexpr ColorF kCrimsonShade = Rgb(0xa3123a);
inline constexpr ColorF kOrange = Rgb(0xff9a2e);  // horned enemy
inline constexpr ColorF kOrangeShade = Rgb(0xc4480f);
inline constexpr ColorF kHorn = Rgb(0xfff1d6);

inline constexpr ColorF kGold = Rgb(0xffd84a);  // coin, Exp
inline constexpr ColorF kGoldShade = Rgb(0xe08a12);
inline constexpr ColorF kGem = Rgb(0xff6bd6);  // token, backend coins
inline constexpr ColorF kGemShade = Rgb(0x8a2be2);

inline constexpr ColorF kButton = Rgb(0xffc23d);  // primary button
inline constexpr ColorF kButtonShade = Rgb(0xf07b16);
inline constexpr ColorF kButtonLip = Rgb(0xb04a0c);
inline constexpr ColorF kButtonAlt = Rgb(0x45e3c4);  // secondary button
inline constexpr ColorF kButtonAltShade = Rgb(0x16a99c);
inline constexpr ColorF kButtonAltLip = Rgb(0x0c6b6a);
inline constexpr ColorF kPanel = Rgb(0x2e2370);
inline constexpr ColorF kPanelDeep = Rgb(0x1f1852);
inline constexpr ColorF kPanelEdge = Rgb(0x8a7cff);
inline constexpr ColorF kPopup = Rgb(0xfdf6ff);
inline constexpr ColorF kPopupShade = Rgb(0xe2d6fb);

inline constexpr ColorF kSuccess = Rgb(0x3ddc84);
inline constexpr ColorF kSuccessShade = Rgb(0x15a05a);
inline constexpr ColorF kFailure = Rgb(0xff4d6a);
inline constexpr ColorF kFailureShade = Rgb(0xc21d45);
inline constexpr ColorF kEnergy = Rgb(0xffe14d);
inline constexpr ColorF kHeart = Rgb(0xff4f7b);
inline constexpr ColorF kWhite = Rgb(0xffffff);

}  // namespace game::art::palette
