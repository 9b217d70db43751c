// Records to and from JSON text: the parse every backend answer goes through, and the writer.
#pragma once

#include "sdk/records/json_text.h"
#include "sdk/records/record_reader.h"
#include "sdk/records/record_writer.h"

#include <concepts>
#include <string>
#include <string_view>

namespace records {

// A type that lists its members through a static Visit (every backend record does).
template <class T>
concept Record = requires(RecordReader& reader, RecordWriter& writer, T& record, const T& constant) {
  T::Visit(reader, record);
  T::Visit(writer, constant);
};

// Parses `text` into `out` by the records' mapping rules. On failure `out` is untouched and
// `error` holds a plain reason (never the text, which may carry tokens).
template <Record T>
bool ParseRecord(std::string_view text, T& out, std::string& error) {
  JsonValue tree;
  if (!ParseJsonText(text, tree, error)) return false;
  T record{};
  if (!ReadRecord(tree, record, error)) return false;
  out = std::move(record);
  return true;
}

template <Record T>
std::string RecordText(const T& record) {
  return WriteJsonText(WriteRecord(record));
}

}  // namespace records
