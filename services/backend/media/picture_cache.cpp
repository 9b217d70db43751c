/*
 * Hands out pictures by shared pointer, so emptying the cache leaves those still in use by a
 * request intact.
 */
#include "services/backend/media/picture_cache.h"

namespace backend::media {

std::shared_ptr<const std::string> PictureCache::Find(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = pictures_.find(key);
  return it == pictures_.end() ? nullptr : it->second;
}

std::shared_ptr<const std::string> PictureCache::Keep(const std::string& key, std::string picture) {
  auto shared = std::make_shared<const std::string>(std::move(picture));
  std::lock_guard lock(mutex_);
  if (bytes_ + shared->size() > kMaxBytes) {
    pictures_.clear();
    bytes_ = 0;
  }
  // If two threads made the same picture, the first one stays, both get it and its size counts
  // once.
  const auto [it, inserted] = pictures_.emplace(key, shared);
  if (inserted) bytes_ += shared->size();
  return it->second;
}

}  // namespace backend::media
