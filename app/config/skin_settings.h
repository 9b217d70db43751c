// The skin catalogue's member of the deployment settings file:
//
//   "SkinsFallbackToken"  an access token (JSON Web Token form) the catalogue lists collectibles
//                         with when no player token is stored at all. A secret: never logged.
//
// No built-in value: without the member the catalogue has no fallback.
#pragma once

#include <string_view>

#include "app/config/deployment_settings.h"

namespace app {

// Three non-empty base64url parts joined by dots.
bool LooksLikeJsonWebToken(std::string_view token);

// Hands the fallback token to the skin catalogue; a malformed one is logged (by name) and left out.
void ApplySkinSettings(const DeploymentSettings& settings);

}  // namespace app
