// The benchmark's reference: the service's HTTP layer with the same I/O threads and limits, answering
// every request with one fixed JSON body straight from the I/O thread. What the backend's endpoints
// add on top of it is what the load benchmark measures.
#include "services/backend/http/http_server.h"
#include "services/backend/http/server.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  backend::http::HttpLimits limits;
  limits.max_connections_per_address = 100'000;
  if (argc > 1) limits.io_threads = std::atoi(argv[1]);
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  backend::http::HttpServer server(
      limits,
      [](backend::http::Request&, backend::http::Response& response) {
        response.set_content(R"({"success":true,"message":"static"})", "application/json");
      },
      backend::http::ReplyProtocolFailure);
  const auto port = server.Bind("127.0.0.1", 0);
  if (!port) return 1;
  std::thread watcher([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    server.Stop();
  });
  std::cout << "listening: http://127.0.0.1:" << *port << std::endl;
  server.Run();
  watcher.join();
  return 0;
}
