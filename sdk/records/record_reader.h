// Reads one JSON object into a record by the mapping rules every backend record shares: members
// are matched by exact name, unknown members are ignored, a missing member or a null leaves the
// field at its default, and a member of the wrong kind makes the whole record unreadable (the
// caller then falls back to a default record).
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

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  // The member's value, or nullptr when it is missing, null, or reading already failed.
  const JsonValue* Find(const char* name) const;
  void Fail(const char* name, const char* expected);

  const JsonValue& object_;
  // Members by name for large objects (a hostile answer may carry many thousands of unknown
  // members; a scan per field would cost fields x members).
  std::unique_ptr<std::unordered_map<std::string_view, const JsonValue*>> index_;
  std::string path_;
  std::string error_;
};

// Reads `value` (which must be a JSON object) into `out`; false with a reason in `error` otherwise.
template <class Record>
bool ReadRecord(const JsonValue& value, Record& out, std::string& error, const std::string& path = "") {
  if (!value.is_object()) {
    error = (path.empty() ? std::string("answer") : path) + ": expected an object";
    return false;
  }
  RecordReader reader(value, path);
  Record::Visit(reader, out);
  if (reader.Failed()) {
    error = reader.Error();
    return false;
  }
  return true;
}

template <class Record>
void RecordReader::Field(const char* name, std::optional<Record>& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  Record record{};
  std::string error;
  if (!ReadRecord(*value, record, error, path_.empty() ? name : path_ + "." + name)) {
    error_ = error;
    return;
  }
  out = std::move(record);
}

template <class Record>
void RecordReader::Field(const char* name, std::vector<Record>& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_array()) return Fail(name, "a list");
  const std::string base = path_.empty() ? name : path_ + "." + name;
  std::vector<Record> items;
  items.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    Record record{};
    std::string error;
    if (!ReadRecord((*value)[i], record, error, base + "[" + std::to_string(i) + "]")) {
      error_ = error;
      return;
    }
    items.push_back(std::move(record));
  }
  out = std::move(items);
}

}  // namespace records
