/*
 * Holds the process-wide pointer to the current store; while it is null, an in-memory store built
 * on first use answers.
 */
#include "engine/prefs/prefs.h"

namespace engine {
namespace {

PrefsStore* installed = nullptr;

PrefsStore& MemoryStore() {
  static PrefsStore store;
  return store;
}

}  // namespace

namespace detail {
void ForgetStore(const PrefsStore* store) {
  // Forgetting a store that has been superseded leaves its successor installed.
  if (installed == store) installed = nullptr;
}
}  // namespace detail

void Prefs::Use(PrefsStore* store) {
  installed = store;
}

PrefsStore& Prefs::Current() {
  return installed != nullptr ? *installed : MemoryStore();
}

}  // namespace engine
