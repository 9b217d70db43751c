#include "sdk/records/json_text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace records {
namespace {

constexpr std::uint64_t kCutSubtype = 0xC7;

JsonValue CutMarker() {
  return JsonValue::binary({}, kCutSubtype);
}

// Builds the tree from the parser's events. The library's own builder checks every new member
// against all earlier ones of its object, which makes an object of n members cost n² (an 8 MiB
// answer of short members would freeze the frame for minutes); here large objects keep an index.
// A repeated member name keeps its first place and its last value, as the library does.
class TreeBuilder {
 public:
  TreeBuilder(JsonValue& root, DeepValues deep) : root_(root), deep_(deep) {}

  bool null() { return Place(JsonValue(nullptr)); }
  bool boolean(bool value) { return Place(JsonValue(value)); }
  bool number_integer(JsonValue::number_integer_t value) { return Place(JsonValue(value)); }
  bool number_unsigned(JsonValue::number_unsigned_t value) { return Place(JsonValue(value)); }
  bool number_float(JsonValue::number_float_t value, const JsonValue::string_t&) {
    return Place(JsonValue(value));
  }
  bool string(JsonValue::string_t& value) { return Place(JsonValue(std::move(value))); }
  bool binary(JsonValue::binary_t& value) { return Place(JsonValue::binary(std::move(value))); }

  bool start_object(std::size_t) { return Open(JsonValue::object()); }
  bool start_array(std::size_t) { return Open(JsonValue::array()); }
  bool key(JsonValue::string_t& name) {
    if (skipped_ == 0) key_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    error_ = "not valid JSON";
    return false;
  }

  const std::string& Error() const { return error_; }
  bool Cut() const { return cut_; }

 private:
  using Index = std::unordered_map<std::string, std::size_t>;
  static constexpr std::size_t kIndexFrom = 16;  // members; below this a scan is cheaper

  struct Open_ {
    JsonValue* container;
    std::unique_ptr<Index> index;
  };

  bool Open(JsonValue&& container) {
    if (skipped_ > 0) {
      ++skipped_;
      return true;
    }
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      if (deep_ == DeepValues::Refuse) {
        error_ = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
      }
      // The library's parser itself keeps no stack per level, so skipping costs nothing deep.
      Insert(CutMarker());
      cut_ = true;
      skipped_ = 1;
      return true;
    }
    JsonValue* placed = Insert(std::move(container));
    open_.push_back({placed, nullptr});
    return true;
  }

  bool Close() {
    if (skipped_ > 0) {
      --skipped_;
      return true;
    }
    open_.pop_back();
    return true;
  }

  bool Place(JsonValue&& value) {
    if (skipped_ == 0) Insert(std::move(value));
    return true;
  }

  // Pointers into parent containers stay valid: a parent never grows while a child is open.
  JsonValue* Insert(JsonValue&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Open_& top = open_.back();
    if (top.container->is_array()) {
      auto& items = top.container->get_ref<JsonValue::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    // The ordered map is a vector of members underneath; use it as one for positions.
    auto& members =
        static_cast<JsonValue::object_t::Container&>(top.container->get_ref<JsonValue::object_t&>());
    if (auto existing = Find(top, members)) {
      members[*existing].second = std::move(value);
      return &members[*existing].second;
    }
    if (top.index) top.index->emplace(key_, members.size());
    members.emplace_back(std::move(key_), std::move(value));
    if (!top.index && members.size() >= kIndexFrom) {
      top.index = std::make_unique<Index>();
      for (std::size_t i = 0; i < members.size(); ++i)
        top.index->emplace(members[i].first, i);
    }
    return &members.back().second;
  }

  std::optional<std::size_t> Find(const Open_& top, const JsonValue::object_t::Container& members) const {
    if (top.index) {
      const auto it = top.index->find(key_);
      if (it == top.index->end()) return std::nullopt;
      return it->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].first == key_) return i;
    }
    return std::nullopt;
  }

  JsonValue& root_;
  DeepValues deep_;
  std::size_t skipped_ = 0;  // levels open inside a value that is being cut
  bool cut_ = false;
  std::vector<Open_> open_;
  std::string key_;
  std::string error_;
};

}  // namespace

bool ParseJsonText(std::string_view text, JsonValue& out, std::string& error, DeepValues deep, bool* cut) {
  JsonValue tree;
  TreeBuilder builder(tree, deep);
  const bool parsed =
      JsonValue::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                           /*strict=*/true);
  if (!parsed) {
    out = nullptr;
    error = builder.Error().empty() ? "not valid JSON" : builder.Error();
    return false;
  }
  out = std::move(tree);
  if (cut != nullptr) *cut = builder.Cut();
  return true;
}

bool IsCutValue(const JsonValue& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kCutSubtype;
}

bool ContainsCutValue(const JsonValue& value) {
  if (IsCutValue(value)) return true;
  if (!value.is_structured()) return false;
  for (const auto& item : value) {
    if (ContainsCutValue(item)) return true;
  }
  return false;
}

std::string WriteJsonText(const JsonValue& value) {
  // Invalid UTF-8 inside a text is replaced rather than thrown about.
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

}  // namespace records
