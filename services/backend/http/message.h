// A request as the endpoint handlers see it and the answer they fill in. Deliberately free of the
// HTTP library's types, so endpoint groups compile quickly and read like plain functions.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // the text after '?', as sent
  HeaderList headers;
  std::string body;
  // matches[0] is the whole path, matches[1...] the route pattern's groups.
  std::vector<std::string> matches;
  // Set by the HTTP layer and the router for the request log and the metrics: the request's
  // number in this process, when its last byte arrived, and its route's index (-1: none matched).
  std::uint64_t id = 0;
  std::chrono::steady_clock::time_point received_at;
  int route = -1;

  // The first value of a header (names compare without case), or "".
  std::string get_header_value(std::string_view name) const;
  bool has_header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

struct Response;

// Fills an answer that is given after the handler has returned.
using AnswerFill = std::function<void(Response&)>;

// The connection a request came on, as a handler that answers later sees it.
class Connection {
 public:
  // From any thread, exactly once per deferred request: fill runs on the connection's own thread,
  // then the answer is sent.
  virtual void AnswerLater(AnswerFill fill) = 0;

 protected:
  ~Connection() = default;
};

// The promise of an answer: Send() once (from any thread). One dropped without Send() answers 500,
// so a connection never waits forever.
class LaterAnswer {
 public:
  LaterAnswer() = default;
  explicit LaterAnswer(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
  LaterAnswer(LaterAnswer&&) noexcept = default;
  LaterAnswer& operator=(LaterAnswer&& other) noexcept;
  LaterAnswer(const LaterAnswer&) = delete;
  LaterAnswer& operator=(const LaterAnswer&) = delete;
  ~LaterAnswer();

  void Send(AnswerFill fill);

 private:
  std::shared_ptr<Connection> connection_;
};

struct Response {
  int status = 200;
  std::string body;
  std::string content_type;
  HeaderList headers;

  void set_content(std::string content, std::string_view type) {
    body = std::move(content);
    content_type = type;
  }
  void set_header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
  }
  // Status, body, type and headers moved over from another answer.
  void TakeAnswer(Response& other) {
    status = other.status;
    body.swap(other.body);
    content_type.swap(other.content_type);
    headers.swap(other.headers);
  }
  // Back to an empty 200 (keeping the buffers and what the connection set).
  void Clear();

  // For a handler whose answer waits for something (a write's commit): nothing is sent when it
  // returns; the answer goes out when the handle's Send() runs. At most once per request.
  LaterAnswer AnswerLater();
  bool IsAnsweredLater() const { return answered_later_; }

  // Set by the HTTP layer before the handler runs.
  std::shared_ptr<Connection> connection;
  bool answered_later_ = false;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace backend::http
