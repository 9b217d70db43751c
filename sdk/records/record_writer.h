// Writes a record as one JSON object: every field under its own name, in declaration order, an
// absent nested record as null.
#pragma once

#include "sdk/records/json_text.h"

#include <optional>
#include <string>
#include <vector>

namespace records {

class RecordWriter {
 public:
  void Field(const char* name, bool value) { object_[name] = value; }
  void Field(const char* name, int value) { object_[name] = value; }
  void Field(const char* name, float value);
  void Field(const char* name, double value) { object_[name] = value; }
  void Field(const char* name, const std::string& value) { object_[name] = value; }
  void Field(const char* name, const JsonValue& value) { object_[name] = value; }
  void Money(const char* name, const std::string& value) { object_[name] = value; }

  template <class Record>
  void Field(const char* name, const std::optional<Record>& value);
  template <class Record>
  void Field(const char* name, const std::vector<Record>& values);

  JsonValue Take() { return std::move(object_); }

 private:
  JsonValue object_ = JsonValue::object();
};

template <class Record>
JsonValue WriteRecord(const Record& record) {
  RecordWriter writer;
  Record::Visit(writer, record);
  return writer.Take();
}

template <class Record>
void RecordWriter::Field(const char* name, const std::optional<Record>& value) {
  object_[name] = value ? WriteRecord(*value) : JsonValue(nullptr);
}

template <class Record>
void RecordWriter::Field(const char* name, const std::vector<Record>& values) {
  JsonValue list = JsonValue::array();
  for (const Record& record : values)
    list.push_back(WriteRecord(record));
  object_[name] = std::move(list);
}

// The shortest decimal text that reads back as the same float ("-10", "0.1"), never "-10.0" or
// "0.100000001"; a value that is not finite is written as 0 (JSON has no such numbers).
std::string FloatText(float value);

}  // namespace records
