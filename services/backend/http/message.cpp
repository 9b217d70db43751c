#include "services/backend/http/message.h"

#include <cctype>
#include <stdexcept>

namespace backend::http {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A missing header and an empty one both give ""; has_header tells them apart.
std::string Request::get_header_value(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return {};
}

bool Request::has_header(std::string_view name) const {
  return header_count(name) > 0;
}

// Counts repeats, so a caller can detect a header sent twice where get_header_value would show
// only the first.
std::size_t Request::header_count(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& header : headers) {
    if (EqualsIgnoringCase(header.first, name)) ++count;
  }
  return count;
}

}  // namespace backend::http

namespace backend::http {

LaterAnswer& LaterAnswer::operator=(LaterAnswer&& other) noexcept {
  if (this != &other) {
    this->~LaterAnswer();
    connection_ = std::move(other.connection_);
  }
  return *this;
}

LaterAnswer::~LaterAnswer() {
  if (!connection_) return;
  try {
    Send([](Response& response) {
      response.Clear();
      response.status = 500;
      response.set_content(R"({"success":false,"message":"Internal server error"})", "application/json");
    });
  } catch (...) {
    // Nothing more can be done for this connection; its deadline closes it.
  }
}

void LaterAnswer::Send(AnswerFill fill) {
  auto connection = std::move(connection_);
  if (connection) connection->AnswerLater(std::move(fill));
}

void Response::Clear() {
  status = 200;
  body.clear();
  content_type.clear();
  headers.clear();
}

LaterAnswer Response::AnswerLater() {
  if (!connection || answered_later_) throw std::logic_error("this request cannot be answered later");
  answered_later_ = true;
  return LaterAnswer(connection);
}

}  // namespace backend::http
