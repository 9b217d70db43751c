// Reads one JSON object into a record by the mapping rules every backend record shares: members
// are matched by exact name, unknown members are ignored, a missing member or a null leaves the
// field at its default, and so does a member of the wrong kind, with one warning naming it: the
// rest of the record still reads (an answer is not dropped over one odd member; callers decide by
// `success`).
#pragma once

#include "sdk/records/json_text.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace records {

class RecordReader {
 public:
  // `object` must outlive the reader; `path` names it in error texts ("user.games[2]").
  RecordReader(const JsonValue& object, std::string path);

  void Field(const char* name, bool& out);
  void Field(const char* name, int& out);
  void Field(const char* name, float& out);
  void Field(const char* name, double& out);
  void Field(const char* name, std::string& out);
  void Field(const char* name, JsonValue& out);
  // A money-like amount: text, and a JSON number is taken as its decimal text.
  void Money(const char* name, std::string& out);

  template <class Record>
  void Field(const char* name, std::optional<Record>& out);
  template <class Record>
  void Field(const char* name, std::vector<Record>& out);

  // One text per member that kept its default because it was of the wrong kind.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  std::vector<std::string> TakeWarnings() { return std::move(warnings_); }

 private:
  // The member's value, or nullptr when it is missing or null.
  const JsonValue* Find(const char* name) const;
  void Fail(const char* name, const char* expected);
  std::string PathOf(const char* name) const { return path_.empty() ? name : path_ + "." + name; }

  const JsonValue& object_;
  // Members by name for large objects (a hostile answer may carry many thousands of unknown
  // members; a scan per field would cost fields x members).
  std::unique_ptr<std::unordered_map<std::string_view, const JsonValue*>> index_;
  std::string path_;
  std::vector<std::string> warnings_;
};

// Reads `value` into `out`. False with a reason in `error` only when `value` is not a JSON object;
// members of the wrong kind keep their defaults and are named in `warnings` (when given).
template <class Record>
bool ReadRecord(const JsonValue& value, Record& out, std::string& error, const std::string& path = "",
                std::vector<std::string>* warnings = nullptr) {
  if (!value.is_object()) {
    error = (path.empty() ? std::string("answer") : path) + ": expected an object";
    return false;
  }
  RecordReader reader(value, path);
  Record::Visit(reader, out);
  if (warnings != nullptr) {
    for (std::string& warning : reader.TakeWarnings())
      warnings->push_back(std::move(warning));
  }
  return true;
}

template <class Record>
void RecordReader::Field(const char* name, std::optional<Record>& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  Record record{};
  std::string error;
  if (!ReadRecord(*value, record, error, PathOf(name), &warnings_)) return Fail(name, "an object");
  out = std::move(record);
}

// Items that are not objects are left out (each with a warning); the others are read.
template <class Record>
void RecordReader::Field(const char* name, std::vector<Record>& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_array()) return Fail(name, "a list");
  const std::string base = PathOf(name);
  std::vector<Record> items;
  items.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    Record record{};
    std::string error;
    const std::string itemPath = base + "[" + std::to_string(i) + "]";
    if (!ReadRecord((*value)[i], record, error, itemPath, &warnings_)) {
      warnings_.push_back(itemPath + ": expected an object; left out");
      continue;
    }
    items.push_back(std::move(record));
  }
  out = std::move(items);
}

}  // namespace records
