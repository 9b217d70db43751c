#include "app/cli/argument_scrub.h"

#include <cstring>

namespace app {

int ScrubTokensFromArguments(int argc, char** argv) {
  static constexpr char kKey[] = "access_token=";
  int wiped = 0;
  for (int i = 1; i < argc; ++i) {
    char* at = argv[i];
    while ((at = std::strstr(at, kKey)) != nullptr) {
      at += sizeof kKey - 1;
      // The value runs to the next pair, fragment or the end of the argument.
      char* end = at + std::strcspn(at, "&#");
      if (end > at) ++wiped;
      std::memset(at, '*', static_cast<size_t>(end - at));
      at = end;
    }
  }
  return wiped;
}

}  // namespace app
