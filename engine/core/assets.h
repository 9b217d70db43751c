// Settings assets: data objects loaded from JSON files under the resource root by resource path
// ("PoolingSystemData/PoolContainer" -> <root>/PoolingSystemData/PoolContainer.json). Every load
// of a path returns the same object. A type T is an asset when it has
//   void Read(const engine::AssetReader& reader);
// which pulls its fields through the reader, so a malformed file fails naming the file and field.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/log.h"

namespace engine {

class AssetError : public std::runtime_error {
 public:
  AssetError(const std::string& file, const std::string& field, const std::string& problem)
      : std::runtime_error(file + ": field \"" + field + "\": " + problem), file_(file), field_(field) {}
  const std::string& File() const { return file_; }
  const std::string& Field() const { return field_; }

 private:
  std::string file_;
  std::string field_;
};

class AssetReader {
 public:
  AssetReader(const nlohmann::json& json, std::string file, std::string path = "")
      : json_(json), file_(std::move(file)), path_(std::move(path)) {}

  bool Has(std::string_view field) const { return json_.is_object() && json_.contains(field); }

  // Reads `field` into `out` when present; a missing field keeps the default in `out`.
  template <class T>
  void Read(std::string_view field, T& out) const {
    if (!Has(field)) return;
    Convert(json_.at(std::string(field)), FieldPath(field), out);
  }
  // Like Read, but a missing field is an error.
  template <class T>
  void Require(std::string_view field, T& out) const {
    if (!Has(field)) throw AssetError(file_, FieldPath(field), "is missing");
    Convert(json_.at(std::string(field)), FieldPath(field), out);
  }
  // A nested object.
  AssetReader Child(std::string_view field) const {
    if (!Has(field) || !json_.at(std::string(field)).is_object())
      throw AssetError(file_, FieldPath(field), "must be an object");
    return AssetReader(json_.at(std::string(field)), file_, FieldPath(field));
  }
  // A list of objects; `readOne(reader, element)` reads each.
  template <class T, class F>
  void ReadList(std::string_view field, std::vector<T>& out, F readOne) const {
    if (!Has(field)) return;
    const auto& list = json_.at(std::string(field));
    if (!list.is_array()) throw AssetError(file_, FieldPath(field), "must be a list");
    out.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      T element{};
      readOne(AssetReader(list[i], file_, FieldPath(field) + "[" + std::to_string(i) + "]"), element);
      out.push_back(std::move(element));
    }
  }
  const nlohmann::json& Json() const { return json_; }
  const std::string& File() const { return file_; }

 private:
  std::string FieldPath(std::string_view field) const {
    return path_.empty() ? std::string(field) : path_ + "." + std::string(field);
  }
  template <class T>
  void Convert(const nlohmann::json& value, const std::string& field, T& out) const {
    if constexpr (std::is_same_v<T, bool>) {
      if (!value.is_boolean()) throw AssetError(file_, field, "must be true or false");
      out = value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      if (!value.is_number_integer()) throw AssetError(file_, field, "must be a whole number");
      out = value.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!value.is_number()) throw AssetError(file_, field, "must be a number");
      out = value.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!value.is_string()) throw AssetError(file_, field, "must be a text");
      out = value.get<std::string>();
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
      out = value;
    } else {
      static_assert(sizeof(T) == 0, "unsupported asset field type");
    }
  }

  const nlohmann::json& json_;
  std::string file_;
  std::string path_;
};

namespace Resources {

void SetRoot(std::filesystem::path root);
const std::filesystem::path& Root();
std::filesystem::path FileFor(std::string_view resourcePath);
// Reads and parses a resource file; throws AssetError on a missing file or bad JSON.
nlohmann::json ReadJson(std::string_view resourcePath);

namespace detail {
std::map<std::string, std::shared_ptr<void>>& Cache();
template <class T>
std::string Key(std::string_view path) {
  return std::string(path) + "|" + typeid(T).name();
}
}  // namespace detail

// Loads (or returns the cached) asset; throws AssetError when the file is missing or malformed.
template <class T>
T& LoadOrThrow(std::string_view path) {
  auto& cache = detail::Cache();
  std::string key = detail::Key<T>(path);
  if (auto it = cache.find(key); it != cache.end()) return *static_cast<T*>(it->second.get());
  nlohmann::json json = ReadJson(path);
  auto asset = std::make_shared<T>();
  asset->Read(AssetReader(json, FileFor(path).string()));
  cache[key] = asset;
  return *asset;
}

// Loads (or returns the cached) asset; on failure logs the error and returns nullptr.
template <class T>
T* Load(std::string_view path) {
  try {
    return &LoadOrThrow<T>(path);
  } catch (const AssetError& e) {
    log::Error("settings asset {}: {}", path, e.what());
    return nullptr;
  }
}

// Places an asset made in code under a path (assets that hold templates, and tests).
template <class T>
T& Register(std::string_view path, T asset) {
  auto stored = std::make_shared<T>(std::move(asset));
  detail::Cache()[detail::Key<T>(path)] = stored;
  return *stored;
}

void ClearCache();

}  // namespace Resources
}  // namespace engine
