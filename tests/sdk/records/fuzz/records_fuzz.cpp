// Arbitrary bytes through every record parser. Whatever is accepted must write back as text that
// parses again to the very same text; nothing may crash, hang or grow without bound.
#include "engine/core/log.h"
#include "sdk/records/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

template <class T>
void RoundTrip(std::string_view text) {
  T record{};
  std::string error;
  if (!records::ParseRecord(text, record, error)) return;
  const std::string written = records::RecordText(record);
  T again{};
  if (!records::ParseRecord(written, again, error) || records::RecordText(again) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The request records warn about unusable text; thousands of such lines would only slow the run.
  static const bool quiet = (engine::log::SetConsoleLevel(engine::LogLevel::Error), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip<UserResponse>(text);
  RoundTrip<ListResponse<NFT>>(text);
  RoundTrip<ListResponse<GameItem>>(text);
  RoundTrip<Response<JoinGame>>(text);
  RoundTrip<Response<UserLogin>>(text);
  RoundTrip<TimeResponse>(text);
  JsonValue tree;
  std::string error;
  if (records::ParseJsonText(text, tree, error)) {
    const std::string written = records::WriteJsonText(tree);
    JsonValue again;
    if (!records::ParseJsonText(written, again, error) || records::WriteJsonText(again) != written)
      __builtin_trap();
  }
  const JoinGame join(1, text);
  const ListRequest list(1, 10, "id", "desc", text);
  return 0;
}
