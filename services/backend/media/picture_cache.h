// Pictures already drawn or read, shared between requests. Drawing and reading happen outside the
// cache's lock; only the lookup and the insert take it.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace backend::media {

class PictureCache {
 public:
  static constexpr std::size_t kMaxBytes = 64u << 20;

  std::shared_ptr<const std::string> Find(const std::string& key);
  // Keeps the picture (dropping everything kept when the cache would grow beyond kMaxBytes).
  std::shared_ptr<const std::string> Keep(const std::string& key, std::string picture);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> pictures_;
  std::size_t bytes_ = 0;
};

}  // namespace backend::media
