// Several backend nodes on one host behind HAProxy with the configuration the server package ships
// as its example, on either store (one database file, or one PostgreSQL database): both nodes serve
// the same players, a request still gets its answer when a node
// has died, and with every node gone HAProxy says so instead of hanging.
#include "support/backend_process.h"
#include "support/haproxy_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>

namespace {

struct Reply {
  int status = 0;  // 0: no answer
  std::string body;
};

Reply Me(const test_support::HaproxyProcess& front, const std::string& token) {
  httplib::Client client("127.0.0.1", front.Port());
  client.set_connection_timeout(std::chrono::seconds(10));
  client.set_read_timeout(std::chrono::seconds(30));
  const auto answer = client.Get("/authenticate/me", {{"Authorization", "Bearer " + token}});
  if (!answer) return {};
  return {answer->status, answer->body};
}

// Waits (generously: checks run every second) until HAProxy reports the node in `status`, and, when
// given, with the check outcome `check_status`.
bool ChecksFind(const test_support::HaproxyProcess& front, int node, const std::string& status,
                const std::string& check_status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto state = front.Node(node);
    if (state.status == status && (check_status.empty() || state.check_status == check_status)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

test_support::BackendOptions On(const std::string& db) {
  test_support::BackendOptions options;
  options.db = db;
  return options;
}

TEST(NodesBehindHaproxyTest, RequestsAreAnsweredWhileANodeIsDownAndRefusedOnceAllAre) {
  // Both nodes on one database of the store under test: a file, or a PostgreSQL database.
  test_support::TempFolder folder;
  const std::string db = test_support::FreshDatabase(folder.Path(), "backend.db");
  test_support::BackendProcess first(On(db));
  test_support::BackendProcess second(On(db));
  test_support::HaproxyProcess front({first.Port(), second.Port()});
  const std::int64_t player = first.AddUser("nodes@example.com");
  const std::string token = first.Token(player);

  const auto answered_by_the_player = [&](const Reply& reply) {
    if (reply.status != 200) return false;
    const auto body = nlohmann::json::parse(reply.body, nullptr, false);
    return body.is_object() && body["user"]["email"] == "nodes@example.com";
  };
  // The checks find both nodes' /health answering 200.
  for (const int node : {1, 2})
    ASSERT_TRUE(ChecksFind(front, node, "UP", "L7OK")) << node << "\n" << front.Log();
  for (int request = 0; request < 10; ++request) {
    const Reply reply = Me(front, token);
    ASSERT_TRUE(answered_by_the_player(reply)) << reply.status << " " << reply.body << "\n" << front.Log();
  }
  // Each node answers on its own too: they share the players.
  for (const auto* node : {&first, &second}) {
    httplib::Client direct("127.0.0.1", node->Port());
    const auto answer = direct.Get("/authenticate/me", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
  }

  // A dead node: its connections are refused, and HAProxy sends those requests to the other node
  // until its checks have taken the dead one out.
  first.Kill();
  for (int request = 0; request < 30; ++request) {
    const Reply reply = Me(front, token);
    ASSERT_TRUE(answered_by_the_player(reply))
        << "request " << request << ": " << reply.status << " " << reply.body << "\n"
        << front.Log();
  }

  // The checks take the dead node out and keep the live one in.
  ASSERT_TRUE(ChecksFind(front, 1, "DOWN", "")) << front.Log();
  for (int request = 0; request < 10; ++request)
    ASSERT_TRUE(answered_by_the_player(Me(front, token))) << front.Log();
  const auto live = front.Node(2);
  EXPECT_EQ(live.status, "UP");
  EXPECT_EQ(live.check_status, "L7OK");

  second.Kill();
  const Reply reply = Me(front, token);
  EXPECT_EQ(reply.status, 503) << reply.body;
}

TEST(NodesBehindHaproxyTest, TheExampleIsMovedOnlyInItsAddresses) {
  const std::string example =
      "global\n  maxconn 20000\nfrontend players\n  bind 127.0.0.1:8080\nbackend b\n  option httpchk GET "
      "/health\n"
      "  default-server check inter 1s fall 2 rise 2 maxconn 2000\n  server node1 127.0.0.1:8081\n"
      "  server node2 127.0.0.1:8082\n";
  EXPECT_EQ(
      test_support::ConfigurationForTest(example, 4000, {5001, 5002, 5003}, "/tmp/x/stats.sock"),
      "global\n  stats socket /tmp/x/stats.sock mode 600 level user\n  maxconn 256\nfrontend players\n  bind "
      "127.0.0.1:4000\nbackend b\n  option httpchk GET "
      "/health\n  default-server check inter 1s fall 2 rise 2 maxconn 2000\n  server node1 127.0.0.1:5001\n"
      "  server node2 127.0.0.1:5002\n  server node3 127.0.0.1:5003\n");
  EXPECT_THROW(test_support::ConfigurationForTest("global\n", 4000, {5001}, "/tmp/x/stats.sock"),
               std::runtime_error);
}

}  // namespace
