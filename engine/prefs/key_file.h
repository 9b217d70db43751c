// The per-install key that seals the stored secrets: a file of raw key bytes beside the store,
// readable and writable by the owning user only (mode 0600).
#pragma once

#include <filesystem>
#include <optional>

#include "engine/prefs/secret_box.h"

namespace engine {

// Reads the key from `file`, creating it when it does not exist. A key file that is not a plain
// file owned by this user, that other users may read or write, or that has the wrong size is
// treated as compromised or damaged: it is replaced by a new key with a warning (secrets sealed
// under the old key then read as absent). Empty only when no key file could be written; the
// caller falls back to a key in memory.
std::optional<SecretBox::Key> LoadOrCreateKeyFile(const std::filesystem::path& file);

}  // namespace engine
