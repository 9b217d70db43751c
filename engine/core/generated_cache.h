// Files the program makes for itself from its own code (painted pictures, synthesised sounds) and
// keeps in a cache folder between starts, named after the build of the program that made them:
// another build (another painting code) never reads them, and its own start replaces them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The running program's build identity: its linker build id in hex, or, when it has none, its size
// and modification time. The same text at every start of the same executable.
const std::string& ProgramBuildId();

class GeneratedCache {
 public:
  explicit GeneratedCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // folder/<name>-<build id><extension>.
  std::filesystem::path FileFor(std::string_view name, std::string_view extension) const;
  // Writes `file` through a temporary file of this process and a rename, so a reader never sees
  // half of it (two games starting at once may both write it); then removes the files of other
  // builds with the same name. `write` returns false on failure, which is logged; nothing is kept.
  template <class Write>
  bool Store(const std::filesystem::path& file, Write&& write) const {
    const std::filesystem::path partial = PartialFor(file);
    if (!Prepare() || !write(partial)) {
      Discard(partial);
      return false;
    }
    return Commit(partial, file);
  }

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  bool Prepare() const;
  std::filesystem::path PartialFor(const std::filesystem::path& file) const;
  void Discard(const std::filesystem::path& partial) const;
  bool Commit(const std::filesystem::path& partial, const std::filesystem::path& file) const;

  std::filesystem::path folder_;
};

}  // namespace engine
