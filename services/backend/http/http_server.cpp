#include "services/backend/http/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace backend::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

// Open connections per client address, so one address cannot take every socket the service has.
class ConnectionCounter {
 public:
  explicit ConnectionCounter(const HttpLimits& limits) : limits_(limits) {}

  bool Acquire(const std::string& address) {
    std::lock_guard lock(mutex_);
    std::size_t& count = per_address_[address];
    if (count >= limits_.max_connections_per_address || total_ >= limits_.max_connections) {
      if (count == 0) per_address_.erase(address);
      return false;
    }
    ++count;
    ++total_;
    return true;
  }

  void Release(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto it = per_address_.find(address);
    if (it == per_address_.end()) return;
    if (--it->second == 0) per_address_.erase(it);
    --total_;
  }

 private:
  const HttpLimits& limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::size_t> per_address_;
  std::size_t total_ = 0;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return std::nullopt;
    decoded += byte;
    i += 2;
  }
  return decoded;
}

bool IsQuietEnd(const beast::error_code& error) {
  return error == bhttp::error::end_of_stream || error == bhttp::error::partial_message ||
         error == beast::error::timeout || error == asio::error::operation_aborted ||
         error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::broken_pipe;
}

}  // namespace

struct HttpServer::Impl {
  Impl(HttpLimits l, Handler h, Refusal r)
      : limits(l),
        handler(std::move(h)),
        refusal(std::move(r)),
        counter(limits),
        io(std::max(1, l.io_threads)) {
    if (limits.workers > 0) workers.emplace(static_cast<std::size_t>(limits.workers));
  }
  ~Impl() {
    io.stop();
    if (workers) workers->join();
    workers.reset();
  }

  void Accept();

  HttpLimits limits;
  Handler handler;
  Refusal refusal;
  ConnectionCounter counter;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_retry{io};
  std::optional<asio::thread_pool> workers;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server, std::string address)
      : stream_(std::move(socket)), server_(server), address_(std::move(address)) {}
  ~Session() { server_.counter.Release(address_); }

  void Start() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::ReadHeader, shared_from_this()));
  }

 private:
  const HttpLimits& Limits() const { return server_.limits; }

  void ReadHeader() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(Limits().max_header_bytes));
    parser_->body_limit(Limits().max_body_bytes);
    stream_.expires_after(Limits().header_deadline);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
  }

  void OnHeader(beast::error_code error, std::size_t) {
    if (error) return Fail(error);
    const auto& message = parser_->get();
    version_ = message.version();
    const auto fields = static_cast<std::size_t>(std::distance(message.begin(), message.end()));
    if (fields > Limits().max_header_count) return Refuse(431, "Too many header fields");
    // Ambiguous framing is refused outright: a proxy in front might read the body differently.
    const auto lengths = message.count(bhttp::field::content_length);
    const auto encodings = message.count(bhttp::field::transfer_encoding);
    if (lengths > 1) return Refuse(400, "Repeated Content-Length");
    if (lengths > 0 && encodings > 0) return Refuse(400, "Content-Length together with Transfer-Encoding");
    if (encodings > 1 ||
        (encodings == 1 && !beast::iequals(message[bhttp::field::transfer_encoding], "chunked")))
      return Refuse(400, "Unsupported Transfer-Encoding");
    if (beast::iequals(message[bhttp::field::expect], "100-continue")) {
      // libcurl waits for this before it sends a larger body.
      continue_.emplace(bhttp::status::continue_, version_);
      stream_.expires_after(Limits().write_deadline);
      return bhttp::async_write(stream_, *continue_,
                                beast::bind_front_handler(&Session::OnContinueSent, shared_from_this()));
    }
    ReadBody();
  }

  void OnContinueSent(beast::error_code error, std::size_t) {
    if (error) return Close();
    ReadBody();
  }

  void ReadBody() {
    stream_.expires_after(Limits().body_deadline);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Session::OnBody, shared_from_this()));
  }

  void OnBody(beast::error_code error, std::size_t) {
    if (error) return Fail(error);
    auto message = parser_->release();
    parser_.reset();
    keep_alive_ = message.keep_alive();
    Request request;
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const auto question = target.find('?');
    auto path = PercentDecoded(target.substr(0, question));
    if (!path || path->empty() || path->front() != '/') return Refuse(400, "Malformed request address");
    request.path = std::move(*path);
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    request.headers.reserve(Limits().max_header_count);
    for (const auto& field : message) {
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(message.body());
    Dispatch(std::move(request));
  }

  void Dispatch(Request request) {
    if (!server_.workers) {
      Response response = Handle(request);
      return Write(std::move(response));
    }
    asio::post(*server_.workers, [self = shared_from_this(), request = std::move(request)]() mutable {
      Response response = self->Handle(request);
      asio::post(self->stream_.get_executor(),
                 [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
    });
  }

  Response Handle(Request& request) {
    Response response;
    try {
      server_.handler(request, response);
    } catch (...) {
      response = Response{};
      server_.refusal(response, 500, "Internal server error");
    }
    return response;
  }

  void Write(Response response) {
    answer_ = {};
    answer_.version(version_);
    answer_.result(static_cast<unsigned>(response.status));
    if (!response.content_type.empty()) answer_.set(bhttp::field::content_type, response.content_type);
    for (const auto& [name, value] : response.headers)
      answer_.insert(name, value);
    answer_.body() = std::move(response.body);
    answer_.keep_alive(keep_alive_);
    answer_.prepare_payload();
    stream_.expires_after(Limits().write_deadline);
    bhttp::async_write(stream_, answer_, beast::bind_front_handler(&Session::OnWritten, shared_from_this()));
  }

  void OnWritten(beast::error_code error, std::size_t) {
    if (error) return Close();
    if (!keep_alive_) return Linger();
    ReadHeader();
  }

  // Ends the sending side and reads what the client still sends for a moment before closing:
  // closing a socket with unread bytes resets the connection, and a client still sending a body
  // would then lose the answer that says why.
  void Linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(std::chrono::seconds(1));
    DrainSome();
  }

  void DrainSome() {
    drain_.resize(16 * 1024);
    stream_.async_read_some(asio::buffer(drain_),
                            [self = shared_from_this()](beast::error_code error, std::size_t got) {
                              self->drained_ += got;
                              if (error || self->drained_ > self->Limits().max_body_bytes)
                                return self->Close();
                              self->DrainSome();
                            });
  }

  void Fail(const beast::error_code& error) {
    if (error == bhttp::error::header_limit) return Refuse(431, "Request header too large");
    if (error == bhttp::error::body_limit) return Refuse(413, "Request body too large");
    if (IsQuietEnd(error) || error.category() != bhttp::make_error_code(bhttp::error::bad_target).category())
      return Close();
    Refuse(400, "Malformed request");
  }

  // Answers and closes: after a framing problem the rest of the stream cannot be trusted.
  void Refuse(int status, std::string_view message) {
    keep_alive_ = false;
    Response response;
    server_.refusal(response, status, message);
    Write(std::move(response));
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  const std::string address_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::optional<bhttp::response<bhttp::empty_body>> continue_;
  bhttp::response<bhttp::string_body> answer_;
  std::vector<char> drain_;
  std::size_t drained_ = 0;
  unsigned version_ = 11;
  bool keep_alive_ = false;
};

}  // namespace

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (error) {
      // Out of file descriptors: wait a moment instead of spinning on the same error.
      accept_retry.expires_after(std::chrono::milliseconds(50));
      accept_retry.async_wait([this](beast::error_code) { Accept(); });
      return;
    }
    beast::error_code ignored;
    const auto remote = socket.remote_endpoint(ignored);
    std::string address = ignored ? std::string() : remote.address().to_string();
    if (!ignored && counter.Acquire(address)) {
      socket.set_option(tcp::no_delay(true), ignored);  // answers go out at once, no Nagle delay
      std::make_shared<Session>(std::move(socket), *this, std::move(address))->Start();
    } else {
      socket.close(ignored);
    }
    Accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, Refusal refusal)
    : impl_(std::make_unique<Impl>(limits, std::move(handler), std::move(refusal))) {}

HttpServer::~HttpServer() = default;

std::optional<int> HttpServer::Bind(const std::string& host, int port, std::string* failure) {
  const auto fail = [failure](const beast::error_code& error) -> std::optional<int> {
    if (failure != nullptr) *failure = error ? error.message() : "the address resolves to nothing";
    return std::nullopt;
  };
  beast::error_code error;
  tcp::resolver resolver(impl_->io);
  const auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, error);
  if (error || results.empty()) return fail(error);
  const tcp::endpoint endpoint = *results.begin();
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  if (error) return fail(error);
  acceptor.set_option(asio::socket_base::reuse_address(true), error);
  acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(impl_->limits.listen_backlog, error);
  if (error) {
    beast::error_code ignored;
    acceptor.close(ignored);
    return fail(error);
  }
  return acceptor.local_endpoint().port();
}

void HttpServer::Run() {
  impl_->Accept();
  std::vector<std::thread> threads;
  for (int i = 1; i < impl_->limits.io_threads; ++i)
    threads.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (auto& thread : threads)
    thread.join();
}

void HttpServer::Stop() {
  impl_->io.stop();
}

}  // namespace backend::http
