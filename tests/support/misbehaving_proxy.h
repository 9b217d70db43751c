// A small HTTP proxy on a loopback port in front of the local backend, for tests of what the game
// does when the network misbehaves. It passes requests on one per connection, and for requests
// that match a rule it either cuts the answer (the backend has fully handled the request; the
// client gets the status line and part of the answer, then the connection closes) or hangs (reads
// the request and never answers, until the proxy stops or the client gives up).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class MisbehavingProxy {
 public:
  // None passes the request on as it is (a rule with it lets the first few through); Rewrite
  // passes it on and replaces a text in the backend's answer body (see AddRewrite).
  enum class Fault { None, CutAnswer, Hang, Rewrite };

  // Passes requests on to 127.0.0.1:`backend_port`.
  explicit MisbehavingProxy(int backend_port);
  ~MisbehavingProxy();
  MisbehavingProxy(const MisbehavingProxy&) = delete;
  MisbehavingProxy& operator=(const MisbehavingProxy&) = delete;

  // Requests with this method whose path starts with `path_prefix` and whose body contains
  // `body_part` (any body when empty) get `fault`, the first `times` of them (-1: every one).
  // Rules are tried in the order they were added; the first that still applies takes a request.
  void AddRule(Fault fault, std::string method, std::string path_prefix, std::string body_part = {},
               int times = 1);

  // Matching answers (method, path prefix) have every `from` in their body replaced by `to`.
  void AddRewrite(std::string method, std::string path_prefix, std::string from, std::string to,
                  int times = -1);

  const std::string& BaseUrl() const { return base_url_; }  // "http://127.0.0.1:<port>"
  int Passed() const { return passed_; }                    // requests answered in full
  int Cut() const { return cut_; }
  int Hung() const { return hung_; }
  int Rewritten() const { return rewritten_; }

 private:
  struct Rule {
    Fault fault;
    std::string method;
    std::string path_prefix;
    std::string body_part;
    int times;
    std::string from, to;  // Rewrite only
  };

  void AcceptLoop();
  void Serve(int client);
  // The fault for this request, if a rule takes it (counting it down).
  bool Match(const std::string& method, const std::string& path, const std::string& body, Rule& taken);

  int backend_port_;
  int listener_ = -1;
  std::string base_url_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> passed_{0}, cut_{0}, hung_{0}, rewritten_{0};
  std::mutex mutex_;  // rules_ and clients_
  std::vector<Rule> rules_;
  std::vector<int> clients_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace test_support
