/*
 * Serves HTTP/1.x over several single-threaded event loops. The first loop accepts connections and
 * deals them out in turn; each then lives on its loop as a Session that repeats one cycle: read
 * the header, check its framing, read the body, call the handler, write the answer. The handler
 * may answer at once or later from another thread, in which case the answer is posted back to the
 * session's loop. Shared between loops are the connection counter, behind a mutex, and the atomic
 * in-flight count and draining flag. Bind must succeed before Run, which blocks until Stop.
 */
#include "services/backend/http/http_server.h"

#include "services/backend/metrics/backend_metrics.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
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

  // Takes a slot for the address, or returns false when either limit is reached. Each true must be
  // matched by one Release, which the Session destructor makes.
  bool Acquire(const std::string& address) {
    std::lock_guard lock(mutex_);
    std::size_t& count = per_address_[address];
    if (count >= limits_.max_connections_per_address || total_ >= limits_.max_connections) {
      // The lookup above inserts a zero entry for a new address; removing it keeps refused
      // addresses from filling the map.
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
    // Dropping the entry at zero keeps the map as small as the set of addresses now connected.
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

// Decodes into `decoded` (whose buffer is reused from request to request); false when malformed.
bool PercentDecode(std::string_view text, std::string& decoded) {
  decoded.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // An escape cut off by the end of the text yields -1 and fails: "%4" has no low digit. "%2F"
    // gives 2 * 16 + 15 = 47, a slash.
    const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    const char byte = static_cast<char>(high * 16 + low);
    // A zero byte would end the text early for code that treats it as a C string.
    if (byte == '\0') return false;
    decoded += byte;
    i += 2;
  }
  return true;
}

// Ends where the client has left, stalled or been cut off, so there is nobody to send an error to.
bool IsQuietEnd(const beast::error_code& error) {
  return error == bhttp::error::end_of_stream || error == bhttp::error::partial_message ||
         error == beast::error::timeout || error == asio::error::operation_aborted ||
         error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::broken_pipe;
}

// A line break inside a name or value would end the header line early and make the rest read as a
// header of its own.
bool IsHeaderSafe(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

// The status line and header of an answer, written into a buffer the connection reuses.
void WriteHead(std::string& head, unsigned version, bool keep_alive, const Response& response) {
  head.clear();
  head += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  char digits[16];
  const auto status = static_cast<unsigned>(response.status);
  auto end = std::to_chars(digits, digits + sizeof digits, status).ptr;
  head.append(digits, end);
  head += ' ';
  const auto reason = bhttp::obsolete_reason(static_cast<bhttp::status>(status));
  head.append(reason.data(), reason.size());
  head += "\r\n";
  if (!response.content_type.empty() && IsHeaderSafe(response.content_type)) {
    head += "Content-Type: ";
    head += response.content_type;
    head += "\r\n";
  }
  for (const auto& [name, value] : response.headers) {
    if (!IsHeaderSafe(name) || !IsHeaderSafe(value)) continue;
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  // HTTP/1.0 closes by default and HTTP/1.1 stays open, so a Connection header is written only
  // where the answer departs from its version's default.
  if (version == 10 && keep_alive) head += "Connection: keep-alive\r\n";
  if (version != 10 && !keep_alive) head += "Connection: close\r\n";
  head += "Content-Length: ";
  end = std::to_chars(digits, digits + sizeof digits, response.body.size()).ptr;
  head.append(digits, end);
  head += "\r\n\r\n";
}

}  // namespace

// Member order matters here. Destroying the loops also destroys handlers still waiting in them,
// and with those the last sessions, whose destructors use in_flight and counter; both are declared
// before loops and so outlive them. The acceptor and its timer come after loops and go first.
struct HttpServer::Impl {
  Impl(HttpLimits l, Handler h, Refusal r)
      : limits(l), handler(std::move(h)), refusal(std::move(r)), counter(limits) {
    const int threads = std::max(1, l.io_threads);
    for (int i = 0; i < threads; ++i) {
      // One thread runs each loop, so the loop needs no locking of its own.
      loops.push_back(std::make_unique<asio::io_context>(1));
      keep_running.emplace_back(asio::make_work_guard(*loops.back()));
    }
  }
  ~Impl() {
    for (auto& loop : loops)
      loop->stop();
  }

  void Accept();
  void Admit(tcp::socket socket);
  // Runs only on the accepting loop, so a plain counter is enough. With three loops the
  // connections go to 0, 1, 2, 0 and so on.
  asio::io_context& NextLoop() { return *loops[next_loop++ % loops.size()]; }

  HttpLimits limits;
  Handler handler;
  Refusal refusal;
  AccessLogger access_logger;
  ConnectionCounter counter;
  // Requests whose header has arrived and whose answer is not written yet; a drain waits for none.
  std::atomic<int> in_flight{0};
  std::atomic<bool> draining{false};
  std::vector<std::unique_ptr<asio::io_context>> loops;
  // Keeps run() from returning while a loop has no connection to serve.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_running;
  std::size_t next_loop = 0;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<asio::steady_timer> accept_retry;
};

namespace {

// One client connection, from accept to close. Each pending operation holds a shared pointer to
// the session, so it lives exactly as long as something is still due on it or a deferred answer
// holds it. The steps follow one another on one loop, so the members need no lock.
class Session final : public std::enable_shared_from_this<Session>, public Connection {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server, std::string address)
      : stream_(std::move(socket)), server_(server), address_(std::move(address)) {}
  virtual ~Session() {
    // An answer that was never fully written leaves busy_ set; without this the in-flight count
    // would stay too high and a drain would wait for nothing.
    if (busy_) server_.in_flight.fetch_sub(1, std::memory_order_relaxed);
    server_.counter.Release(address_);
    Metrics().ConnectionClosed();
  }

  void Start() {
    // The session is created on the accepting loop; this moves its first read to the loop that
    // owns the socket.
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::ReadHeader, shared_from_this()));
  }

  // From the writer's thread (or any other): the fill and the answer run on this connection's loop.
  void AnswerLater(AnswerFill fill) override {
    asio::post(stream_.get_executor(), [self = shared_from_this(), fill = std::move(fill)] {
      try {
        fill(self->response_);
      } catch (...) {
        self->response_.Clear();
        self->server_.refusal(self->response_, 500, "Internal server error");
      }
      self->Write();
    });
  }

 private:
  const HttpLimits& Limits() const { return server_.limits; }

  void ReadHeader() {
    // A parser serves one message, so each request gets a new one. buffer_ is kept, because it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(Limits().max_header_bytes));
    parser_->body_limit(Limits().max_body_bytes);
    // Also bounds the idle time of a kept-alive connection, since OnWritten comes straight back
    // here.
    stream_.expires_after(Limits().header_deadline);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
  }

  void OnHeader(beast::error_code error, std::size_t) {
    if (error) return Fail(error);
    // Counted only from here on, so idle connections waiting for a next request do not hold up a
    // drain.
    MarkBusy(true);
    const auto& message = parser_->get();
    version_ = message.version();
    const auto fields = static_cast<std::size_t>(std::distance(message.begin(), message.end()));
    if (fields > Limits().max_header_count) return Refuse(431, "Too many header fields");
    // Ambiguous framing is refused outright: a proxy in front might read the body differently.
    const auto lengths = message.count(bhttp::field::content_length);
    const auto encodings = message.count(bhttp::field::transfer_encoding);
    if (lengths > 1) return Refuse(400, "Repeated Content-Length");
    if (lengths > 0 && encodings > 0) return Refuse(400, "Content-Length together with Transfer-Encoding");
    // Only plain "chunked" passes; a list such as "gzip, chunked" is refused too.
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
    if (parser_->is_done()) return OnBody({}, 0);  // no body: nothing more to wait for
    ReadBody();
  }

  void OnContinueSent(beast::error_code error, std::size_t) {
    if (error) return Close();
    ReadBody();
  }

  void ReadBody() {
    // Set once for the whole body, so a client that trickles bytes does not gain time with each
    // one.
    stream_.expires_after(Limits().body_deadline);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Session::OnBody, shared_from_this()));
  }

  void OnBody(beast::error_code error, std::size_t) {
    if (error) return Fail(error);
    auto& message = parser_->get();
    keep_alive_ = message.keep_alive();
    // The request's buffers are the connection's own and keep their size from request to request.
    Request& request = request_;
    request.method.assign(message.method_string().data(), message.method_string().size());
    const std::string_view target(message.target().data(), message.target().size());
    const auto question = target.find('?');
    // Only the path is decoded, and only after the split, so an escaped "%3F" stays part of the
    // path. "/a%20b?x=%31" gives the path "/a b" and the query "x=%31". Without a question mark,
    // substr takes the whole target.
    if (!PercentDecode(target.substr(0, question), request.path) || request.path.empty() ||
        request.path.front() != '/')
      return Refuse(400, "Malformed request address");
    if (question != std::string_view::npos) {
      request.query.assign(target.substr(question + 1));
    } else {
      request.query.clear();
    }
    std::size_t count = 0;
    for (const auto& field : message) {
      // Existing slots are overwritten to reuse their strings; the resize below drops those left
      // over from a request with more fields.
      if (count == request.headers.size()) request.headers.emplace_back();
      auto& [name, value] = request.headers[count++];
      name.assign(field.name_string().data(), field.name_string().size());
      value.assign(field.value().data(), field.value().size());
    }
    request.headers.resize(count);
    // Hands the body over without copying it. The parser, which now holds the previous body, is
    // destroyed next, so nothing may use message after that.
    request.body.swap(message.body());
    parser_.reset();
    request.id = NextRequestId();
    if (Metrics().Enabled()) request.received_at = std::chrono::steady_clock::now();
    Dispatch();
  }

  void Dispatch() {
    response_.Clear();
    response_.answered_later_ = false;
    // Shares ownership with the session, so a handler that takes this pointer keeps the session
    // alive until it has answered.
    response_.connection = std::shared_ptr<Connection>(shared_from_this(), this);
    try {
      server_.handler(request_, response_);
    } catch (...) {
      response_.Clear();
      server_.refusal(response_, 500, "Internal server error");
    }
    // A deferred answer holds the connection in its handle; an immediate one needs no link back.
    if (response_.IsAnsweredLater()) {
      // response_ is a member of the session, so a pointer left in it would be a cycle and the
      // session would never be destroyed.
      response_.connection.reset();
      // Even if the other thread is ready already, its posted answer runs only after this returns,
      // because one thread runs the loop. response_ is therefore not used from two places at once.
      return;
    }
    response_.connection.reset();
    Write();
  }

  void Write() {
    // While the service drains, every answer is the connection's last.
    if (server_.draining.load(std::memory_order_relaxed)) keep_alive_ = false;
    if (server_.access_logger) server_.access_logger(request_, response_.status);
    WriteHead(head_, version_, keep_alive_, response_);
    stream_.expires_after(Limits().write_deadline);
    // Sends head and body in one gathered write without joining them. The buffers only point at
    // head_ and response_, which must stay untouched until OnWritten.
    const std::array<asio::const_buffer, 2> parts{asio::buffer(head_), asio::buffer(response_.body)};
    asio::async_write(stream_, parts, beast::bind_front_handler(&Session::OnWritten, shared_from_this()));
  }

  void OnWritten(beast::error_code error, std::size_t) {
    // Comes before the error check and the linger, so a drain does not wait for a client that is
    // slow to close.
    MarkBusy(false);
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
    // DrainSome does not renew this deadline, so the whole linger lasts one second at most.
    stream_.expires_after(std::chrono::seconds(1));
    DrainSome();
  }

  void DrainSome() {
    drain_.resize(16 * 1024);
    stream_.async_read_some(asio::buffer(drain_),
                            [self = shared_from_this()](beast::error_code error, std::size_t got) {
                              self->drained_ += got;
                              // The byte cap ends the linger early for a client that sends fast;
                              // the data itself is thrown away.
                              if (error || self->drained_ > self->Limits().max_body_bytes)
                                return self->Close();
                              self->DrainSome();
                            });
  }

  // Sorts a read error into an answer or a silent close. The two size limits get their own status,
  // and other parser errors a 400.
  void Fail(const beast::error_code& error) {
    if (error == bhttp::error::header_limit) return Refuse(431, "Request header too large");
    if (error == bhttp::error::body_limit) return Refuse(413, "Request body too large");
    // Comparing categories tells the HTTP parser's errors from those of the socket; after a socket
    // error an answer could hardly arrive.
    if (IsQuietEnd(error) || error.category() != bhttp::make_error_code(bhttp::error::bad_target).category())
      return Close();
    Refuse(400, "Malformed request");
  }

  // Answers and closes: after a framing problem the rest of the stream cannot be trusted.
  void Refuse(int status, std::string_view message) {
    keep_alive_ = false;
    // A header that failed to parse was never counted, while one refused in OnHeader was; MarkBusy
    // ignores the repeat, so both cases count once.
    MarkBusy(true);
    // Status 431 has two causes, told apart by the message text, so rewording "Too many header
    // fields" would change which reason is counted.
    Metrics().Refused(status == 413                                        ? RefusalReason::kBodyTooLarge
                      : status != 431                                      ? RefusalReason::kMalformed
                      : message.find("Too many") != std::string_view::npos ? RefusalReason::kTooManyHeaders
                                                                           : RefusalReason::kHeaderTooLarge);
    request_.route = -1;
    request_.id = NextRequestId();
    if (Metrics().Enabled()) request_.received_at = std::chrono::steady_clock::now();
    // The method is known only once the header has been parsed; otherwise it is emptied, so the
    // access log does not show the previous request's.
    if (parser_ && parser_->is_header_done()) {
      const auto& header = parser_->get();
      request_.method.assign(header.method_string().data(), header.method_string().size());
    } else {
      request_.method.clear();
    }
    request_.path.clear();
    response_.Clear();
    server_.refusal(response_, status, message);
    Write();
  }

  // Changes the shared count only when the state changes, so repeated calls cannot count a request
  // twice or take it off twice.
  void MarkBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    server_.in_flight.fetch_add(busy ? 1 : -1, std::memory_order_relaxed);
  }

  // Unique within the process and cheap: each I/O thread numbers its own requests, its number in
  // the top bits.
  static std::uint64_t NextRequestId() {
    static std::atomic<std::uint64_t> threads{0};
    // The first thread starts at 1 << 40, so its first id is 10000000001 in hexadecimal and the
    // second thread's is 20000000001. The low 40 bits leave each thread about a million million
    // ids before it would reach the next one's range.
    thread_local std::uint64_t next = (threads.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
    return ++next;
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
  Request request_;
  Response response_;
  std::string head_;
  std::vector<char> drain_;
  std::size_t drained_ = 0;
  // A refusal sent before any header was parsed goes out as HTTP/1.1.
  unsigned version_ = 11;
  bool keep_alive_ = false;
  bool busy_ = false;  // counted in the server's in_flight
};

}  // namespace

void HttpServer::Impl::Admit(tcp::socket socket) {
  beast::error_code ignored;
  // Fails when the client has already gone; the socket is then closed without taking a slot or
  // counting a refusal.
  const auto remote = socket.remote_endpoint(ignored);
  std::string address = ignored ? std::string() : remote.address().to_string();
  if (!ignored && counter.Acquire(address)) {
    socket.set_option(tcp::no_delay(true), ignored);  // answers go out at once, no Nagle delay
    Metrics().ConnectionOpened();
    // From here the session owns the slot and gives it back in its destructor.
    std::make_shared<Session>(std::move(socket), *this, std::move(address))->Start();
  } else {
    if (!ignored) Metrics().Refused(RefusalReason::kConnectionLimit);
    socket.close(ignored);
  }
}

void HttpServer::Impl::Accept() {
  // Each connection goes to the next loop in turn and stays there.
  acceptor->async_accept(NextLoop(), [this](beast::error_code error, tcp::socket socket) {
    // Closing the acceptor completes the pending accept with an error; returning here ends the
    // accept chain instead of starting it again.
    if (!acceptor->is_open()) return;
    if (error) {
      // Out of file descriptors: wait a moment instead of spinning on the same error.
      accept_retry->expires_after(std::chrono::milliseconds(50));
      accept_retry->async_wait([this](beast::error_code) { Accept(); });
      return;
    }
    Admit(std::move(socket));
    // Then every connection already waiting: the accepting loop also serves requests, and taking
    // one connection per turn would leave a crowd that arrives at once queued behind them.
    for (int more = 0; more < 1024; ++more) {
      beast::error_code none_waiting;
      // Returns with an error as soon as nobody is waiting, because Bind made the acceptor
      // non-blocking; otherwise it would stall every connection on this loop.
      tcp::socket next = acceptor->accept(NextLoop(), none_waiting);
      if (none_waiting) break;
      Admit(std::move(next));
    }
    Accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, Refusal refusal)
    : impl_(std::make_unique<Impl>(limits, std::move(handler), std::move(refusal))) {
  impl_->acceptor = std::make_unique<tcp::acceptor>(*impl_->loops.front());
  impl_->accept_retry = std::make_unique<asio::steady_timer>(*impl_->loops.front());
}

HttpServer::~HttpServer() = default;

// The I/O threads read the logger without a lock, so it must be set before Run.
void HttpServer::SetAccessLogger(AccessLogger logger) {
  impl_->access_logger = std::move(logger);
}

// Opens the listening socket on the first address the host resolves to and returns the port in
// use. With port 0 the system picks a free one, which is why the port is read back from the
// socket. On failure it gives nothing and puts the reason in failure when that is not null.
std::optional<int> HttpServer::Bind(const std::string& host, int port, std::string* failure) {
  const auto fail = [failure](const beast::error_code& error) -> std::optional<int> {
    if (failure != nullptr) *failure = error ? error.message() : "the address resolves to nothing";
    return std::nullopt;
  };
  beast::error_code error;
  tcp::resolver resolver(*impl_->loops.front());
  const auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, error);
  if (error || results.empty()) return fail(error);
  const tcp::endpoint endpoint = *results.begin();
  auto& acceptor = *impl_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  if (error) return fail(error);
  acceptor.set_option(asio::socket_base::reuse_address(true), error);
  acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(impl_->limits.listen_backlog, error);
  if (!error) acceptor.non_blocking(true, error);  // the accept loop takes what waits, never blocks
  if (error) {
    beast::error_code ignored;
    // Leaves the acceptor closed, so Bind can be called again with another address or port.
    acceptor.close(ignored);
    return fail(error);
  }
  return acceptor.local_endpoint().port();
}

void HttpServer::Run() {
  // Queued first and started by run() below, so accepting begins on the first loop's own thread.
  asio::post(*impl_->loops.front(), [this] { impl_->Accept(); });
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < impl_->loops.size(); ++i)
    threads.emplace_back([this, i] { impl_->loops[i]->run(); });
  // The calling thread serves the first loop itself: four loops need three extra threads.
  impl_->loops.front()->run();
  for (auto& thread : threads)
    thread.join();
}

// Ends the loops without waiting for answers under way. For a gentle stop, call StopAccepting
// first and watch RequestsInFlight fall to zero.
void HttpServer::Stop() {
  for (auto& loop : impl_->loops)
    loop->stop();
}

void HttpServer::StopAccepting() {
  impl_->draining.store(true, std::memory_order_relaxed);
  // The acceptor and timer are not safe to use from several threads, so they are closed on the
  // loop that uses them.
  asio::post(*impl_->loops.front(), [impl = impl_.get()] {
    beast::error_code ignored;
    impl->acceptor->close(ignored);
    // The cancelled wait still calls Accept, which fails on the closed acceptor and stops at the
    // is_open check.
    impl->accept_retry->cancel();
  });
}

int HttpServer::RequestsInFlight() const {
  return impl_->in_flight.load(std::memory_order_relaxed);
}

}  // namespace backend::http
