// The plain name of a type, without namespaces or template arguments: "OrvikSDKManager".
#pragma once

#include <string_view>

namespace engine {

template <class T>
constexpr std::string_view TypeName() {
  std::string_view f = __PRETTY_FUNCTION__;
  // gcc: "... [with T = ns::Name; std::string_view = ...]"; clang: "... [T = ns::Name]"
  auto start = f.find("T = ");
  if (start == std::string_view::npos) return f;
  start += 4;
  auto end = f.find_first_of(";]", start);
  std::string_view full = f.substr(start, end - start);
  auto angle = full.find('<');
  if (angle != std::string_view::npos) full = full.substr(0, angle);
  auto colon = full.rfind("::");
  if (colon != std::string_view::npos) full = full.substr(colon + 2);
  return full;
}

}  // namespace engine
