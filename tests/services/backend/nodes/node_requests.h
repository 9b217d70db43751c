// Requests to one backend node at a time, as players' devices send them, for the tests of several
// nodes on one database: signed coin joins with stamps no two requests share, keyed purchases and
// profile reads, each on a connection of its own with generous timeouts (a node waits for a
// database that went away before it answers 503).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace nodes_test {

struct Reply {
  int status = 0;  // 0: no answer (refused, reset, timed out)
  std::string body;
  std::string retry_after;  // the Retry-After header, when given
};

// Join timestamps (Windows file time, as the game sends) from now on, never the same twice in the
// program: the service answers a repeated stamp as a replay of the first join.
std::string NextStamp();

// POST /game/join/switchback with `body`, signed with `signing_key` for `stamp`.
Reply SignedJoin(int port, const std::string& token, const std::string& signing_key, const std::string& stamp,
                 const std::string& body);
// GET /game_item/buy/<item> with the Idempotency-Key `request_key`.
Reply Buy(int port, const std::string& token, int item, const std::string& request_key);
// GET /authenticate/me.
Reply Me(int port, const std::string& token);
// GET /health, what the load balancer checks.
Reply Health(int port);

// The player's balance in cents from GET /authenticate/me's "coin" text ("12.5" -> 1250); throws
// when the node does not answer 200.
std::int64_t BalanceCents(int port, const std::string& token);

}  // namespace nodes_test
