/*
 * Passes the catalogue's fallback token on from the deployment settings once its shape has been
 * checked.
 */
#include "app/config/skin_settings.h"

#include "engine/core/log.h"
#include "game/store/skin_holder.h"

namespace app {

// Checks the form only: "ab.cd.ef" passes, while "ab..ef" and "ab.cd" fail. No part is decoded and
// no signature is verified.
bool LooksLikeJsonWebToken(std::string_view token) {
  int parts = 1;
  std::size_t partLength = 0;
  for (char c : token) {
    if (c == '.') {
      if (partLength == 0) return false;
      ++parts;
      partLength = 0;
      continue;
    }
    const bool base64url =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!base64url) return false;
    ++partLength;
  }
  // The loop tests a part's length only at a dot, so the last part is tested here.
  return parts == 3 && partLength > 0;
}

void ApplySkinSettings(const DeploymentSettings& settings) {
  // Cleared first, so no early return leaves an earlier token in place.
  game::SkinHolder::DeploymentFallbackToken.clear();
  auto it = settings.others.find("SkinsFallbackToken");
  if (it == settings.others.end() || it->second.empty()) return;
  if (!LooksLikeJsonWebToken(it->second)) {
    engine::log::Warning(
        "deployment settings: \"SkinsFallbackToken\" is not a JSON Web Token; it is ignored");
    return;
  }
  game::SkinHolder::DeploymentFallbackToken = it->second;
}

}  // namespace app
