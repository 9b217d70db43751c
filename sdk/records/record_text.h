// Records to and from JSON text: the parse every backend answer goes through, and the writer.
#pragma once

#include "sdk/records/json_text.h"
#include "sdk/records/record_reader.h"
#include "sdk/records/record_writer.h"

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// A type that lists its members through a static Visit (every backend record does).
template <class T>
concept Record = requires(RecordReader& reader, RecordWriter& writer, T& record, const T& constant) {
  T::Visit(reader, record);
  T::Visit(writer, constant);
};

// Parses `text` into `out` by the records' mapping rules. On failure (not JSON, not an object)
// `out` is untouched and `error` holds a plain reason (never the text, which may carry tokens).
// Members of the wrong kind keep their defaults, and a value nested deeper than kMaxJsonDepth is
// cut (see IsCutValue): both are named in `warnings` when given, and the rest is read.
template <Record T>
bool ParseRecord(std::string_view text, T& out, std::string& error,
                 std::vector<std::string>* warnings = nullptr) {
  JsonValue tree;
  bool cut = false;
  if (!ParseJsonText(text, tree, error, DeepValues::Cut, &cut)) return false;
  if (cut && warnings != nullptr)
    warnings->push_back("a value nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels was not read");
  T record{};
  if (!ReadRecord(tree, record, error, "", warnings)) return false;
  out = std::move(record);
  return true;
}

template <Record T>
std::string RecordText(const T& record) {
  return WriteJsonText(WriteRecord(record));
}

}  // namespace records
