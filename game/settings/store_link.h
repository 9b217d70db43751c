// The studio's store link for sharing and rating: a deployment setting with no built-in value.
// Without it the share and rate buttons are not shown.
#pragma once

#include <string>
#include <string_view>

namespace StoreLink {

// "" when the deployment sets none.
const std::string& Get();
// Only an https:// link is kept; anything else clears it (and says so in the log).
void Set(std::string_view link);

}  // namespace StoreLink
