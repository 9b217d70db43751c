/*
 * Holds one link for the whole process, empty until Set accepts one.
 */
#include "game/settings/store_link.h"

#include "engine/core/log.h"

namespace StoreLink {
namespace {

std::string& Stored() {
  // Constructed on first use, so it exists whichever of Get and Set is called first.
  static std::string link;
  return link;
}

}  // namespace

const std::string& Get() {
  return Stored();
}

void Set(std::string_view link) {
  // The prefix is 8 characters long, so the size test refuses a link with nothing after it.
  const bool usable = link.starts_with("https://") && link.size() > 8 &&
                      link.find_first_of(" \t\r\n\"'<>\\") == std::string_view::npos;
  // An empty link is a plain way to clear the setting and gives no warning.
  if (!link.empty() && !usable)
    engine::log::Warning("StoreLink: not an https link; sharing and rating are off");
  Stored() = usable ? std::string(link) : std::string();
}

}  // namespace StoreLink
