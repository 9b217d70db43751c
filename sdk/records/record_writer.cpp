#include "sdk/records/record_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace records {

std::string FloatText(float value) {
  if (!std::isfinite(value)) return "0";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void RecordWriter::Field(const char* name, float value) {
  const std::string text = FloatText(value);
  // Store the double nearest to the float's short text so the writer prints that short text.
  const char* first = text.data();
  const char* last = first + text.size();
  if (text.find_first_of(".eE") == std::string::npos) {
    std::int64_t whole = 0;
    std::from_chars(first, last, whole);
    object_[name] = whole;
  } else {
    double nearest = 0;
    std::from_chars(first, last, nearest);
    object_[name] = nearest;
  }
}

}  // namespace records
