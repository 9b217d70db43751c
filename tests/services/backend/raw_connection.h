// A plain TCP connection to the service on loopback, for requests no HTTP client library would send:
// slow bytes, broken framing, oversized headers. Every wait is bounded.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace backend_e2e {

struct RawAnswer {
  int status = 0;  // 0: the connection ended (or the time ran out) before an answer
  std::string head;
  std::string body;
};

class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // False once the peer has closed the connection.
  bool Send(std::string_view bytes);
  // One answer: reads the head and Content-Length bytes of body.
  RawAnswer Read(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // True when the service closes the connection within the time.
  bool ClosedWithin(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  std::string pending_;
};

}  // namespace backend_e2e
