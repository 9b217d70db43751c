// The room server as operators run it: its metrics (checked with promtool, counting a real match),
// its JSON log, and a stop on SIGTERM that lets a running match end while it takes no new room.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "../../backend/operations/metrics_scrape.h"
#include "support/backend_process.h"
#include "support/loopback_port.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using engine::net::DisconnectCause;
using engine::net::RpcArg;
using engine::net::RpcTarget;
using operations_e2e::Sample;
using operations_e2e::Scrape;
using test_support::PollUntil;
using test_support::RecordingClient;

// Each player made by Connect presents this ticket, and its odd wording means a match in the
// server's log can only be a leak of it.
constexpr const char* kTicket = "ticket-that-must-never-be-logged-7f3a";

class RoomsOperationsTest : public ::testing::Test {
 protected:
  // The test picks the metrics port itself, so it knows where to scrape without asking the server.
  RoomsOperationsTest() : metrics_port_(test_support::FreeLoopbackPort()), server_(Options(metrics_port_)) {}

  // Static because it runs in the constructor's initialiser list, before server_ exists.
  static test_support::RoomsOptions Options(int metrics_port) {
    test_support::RoomsOptions options;
    options.appId = "switchback";
    options.extraArgs = {
        "--metrics-listen", std::to_string(metrics_port), "--log-format", "json", "--drain-seconds", "30"};
    return options;
  }

  // Starts a connection and returns before the handshake is over, so the caller must poll for
  // connected or disconnects. The reference stays valid when more players join, because players_
  // holds pointers and its growth moves only those.
  RecordingClient& Connect(const std::string& app = "switchback") {
    players_.push_back(std::make_unique<RecordingClient>());
    RecordingClient& player = *players_.back();
    auto settings = player.Settings(server_.Url(), kTicket);
    // An app other than the appId the server was started with is how a test provokes a refused
    // handshake.
    settings.appId = app;
    EXPECT_TRUE(player.client.Connect(settings));
    return player;
  }
  // Built afresh for each wait, so a player added since the last one is polled too and nobody's
  // connection goes unserved while another is waited for.
  std::vector<engine::net::RoomClient*> All() {
    std::vector<engine::net::RoomClient*> all;
    for (auto& p : players_)
      all.push_back(&p->client);
    return all;
  }
  // Two players in one room of two: a match has begun.
  std::pair<RecordingClient*, RecordingClient*> Match(const std::string& room) {
    RecordingClient& host = Connect();
    RecordingClient& guest = Connect();
    EXPECT_TRUE(PollUntil(All(), [&] { return host.connected == 1 && guest.connected == 1; }));
    engine::net::RoomOptions options;
    options.maxPlayers = 2;
    EXPECT_TRUE(host.client.CreateRoom(room, options));
    // The room must exist before the guest asks for it by name.
    EXPECT_TRUE(PollUntil(All(), [&] { return host.joined == 1; }));
    EXPECT_TRUE(guest.client.JoinRoom(room));
    // Waits for both views: the guest has joined and the host has seen it enter, so a call to
    // Others sent right after this has a listener on each side.
    EXPECT_TRUE(PollUntil(All(), [&] { return guest.joined == 1 && host.entered.size() == 1; }));
    return {&host, &guest};
  }
  // Each side sends its result; true when both heard the other's.
  bool ExchangeResults(RecordingClient& a, RecordingClient& b) {
    const RpcArg mine[] = {std::string("won")};
    const RpcArg theirs[] = {std::string("lost")};
    // The target is Others, so a Result in a player's calls came from the opponent and not from
    // itself.
    a.client.SendRpc(1, "Result", RpcTarget::Others, mine);
    b.client.SendRpc(1, "Result", RpcTarget::Others, theirs);
    // Looks at the method name only, and calls are kept for the player's whole life. A second
    // exchange between the same pair would therefore count as heard at once.
    const auto heard = [](const RecordingClient& who) {
      for (const auto& call : who.calls)
        if (call.method == "Result") return true;
      return false;
    };
    return PollUntil(All(), [&] { return heard(a) && heard(b); });
  }
  // Waits up to ten seconds for the text, polling the clients meanwhile so that they stay
  // connected while the server writes it.
  bool LogSays(const std::string& text) {
    return PollUntil(
        All(), [&] { return server_.ServiceLog().find(text) != std::string::npos; },
        std::chrono::seconds(10));
  }

  // The order of these three matters: the port is set before server_ is started with it, and
  // players_ is destroyed first, so the clients go before their server does.
  int metrics_port_;
  test_support::RoomsProcess server_;
  std::vector<std::unique_ptr<RecordingClient>> players_;
};

TEST_F(RoomsOperationsTest, MetricsPassPromtoolAndCountARealMatch) {
  auto [host, guest] = Match("Arena");
  ASSERT_TRUE(ExchangeResults(*host, *guest));
  // Housekeeping counts the population four times a second.
  ASSERT_TRUE(PollUntil(All(), [&] {
    // Both samples come from one scrape, so they describe the same moment.
    const auto text = Scrape(metrics_port_);
    return Sample(text, R"(switchback_rooms_rooms{state="full"})") == 1 &&
           Sample(text, "switchback_rooms_connected_players") == 2;
  }));
  const std::string during = Scrape(metrics_port_);
  // The room filled once, so one match has started. None may count as completed while both players
  // are still in it.
  EXPECT_EQ(Sample(during, "switchback_rooms_matches_started_total"), 1);
  EXPECT_EQ(Sample(during, R"(switchback_rooms_matches_ended_total{outcome="completed"})"), 0);
  EXPECT_EQ(during.find("Arena"), std::string::npos);  // a room's name is never a label

  // Refused while the match is running. The refusal has to happen before the last scrape, which
  // expects exactly one under app_rejected.
  RecordingClient& intruder = Connect("another-game");
  ASSERT_TRUE(PollUntil(All(), [&] { return !intruder.disconnects.empty(); }));
  host->client.LeaveRoom(false);
  guest->client.LeaveRoom(false);
  ASSERT_TRUE(PollUntil(All(), [&] { return host->left == 1 && guest->left == 1; }));
  // The players may learn that they have left before the metrics show the match as ended, so the
  // counter is polled rather than read once.
  ASSERT_TRUE(PollUntil(All(), [&] {
    return Sample(Scrape(metrics_port_), R"(switchback_rooms_matches_ended_total{outcome="completed"})") == 1;
  }));
  // The remaining checks share this one text, so promtool judges the same numbers that are
  // compared below.
  const std::string after = Scrape(metrics_port_);
  const auto check = operations_e2e::PromtoolCheck(after);
  EXPECT_EQ(check.exit_code, 0) << check.output << "\n" << after;
  EXPECT_EQ(Sample(after, R"(switchback_rooms_handshakes_refused_total{cause="app_rejected"})"), 1);
  // Hello, create/join, two results and two leaves at least came in; as many answers went out.
  EXPECT_GE(Sample(after, R"(switchback_rooms_messages_total{direction="received"})"), 6);
  EXPECT_GE(Sample(after, R"(switchback_rooms_messages_total{direction="sent"})"), 6);
  // Bytes must exceed messages, as a message is longer than one byte: 6 messages would need at
  // least 7 bytes here. A counter that added one per message instead of its size would fail.
  EXPECT_GT(Sample(after, R"(switchback_rooms_message_bytes_total{direction="sent"})"),
            Sample(after, R"(switchback_rooms_messages_total{direction="sent"})"));
  EXPECT_EQ(Sample(after, "switchback_rooms_ready"), 1);
}

TEST_F(RoomsOperationsTest, SigtermLetsTheRunningMatchEndAndRefusesNewRoomsMeanwhile) {
  auto [host, guest] = Match("Final");
  // Connected before the stop begins, so the refusals below answer its room requests and not its
  // handshake. It stays outside any room, which makes it the one still connected when the match is
  // over.
  RecordingClient& late = Connect();
  ASSERT_TRUE(PollUntil(All(), [&] { return late.connected == 1; }));

  // -2 stands for "Stop has not returned yet". Atomic because the stopper thread writes it while
  // this one reads it.
  std::atomic<int> exit_code{-2};
  // Stop blocks until the server has ended, and the server waits for the match, so it needs a
  // thread of its own while this one keeps the players going.
  std::thread stopper([&] { exit_code = server_.Stop(); });
  // The log line shows that the signal has been handled; without this wait the readiness check
  // could run too early.
  ASSERT_TRUE(LogSays("stopping: no new rooms")) << server_.ServiceLog();
  EXPECT_EQ(Sample(Scrape(metrics_port_), "switchback_rooms_ready"), 0);

  // A new room is refused while the match goes on.
  engine::net::RoomOptions options;
  options.maxPlayers = 2;
  ASSERT_TRUE(late.client.CreateRoom("Another", options));
  ASSERT_TRUE(PollUntil(All(), [&] { return !late.createFailures.empty(); }));
  // Comparing the whole list checks both the code and that the failure was reported just once.
  EXPECT_EQ(late.createFailures, std::vector<int16_t>{engine::net::ErrorCode::kServerFull});
  // The only room holds two of two, so a random join finds no place and must fail as well.
  ASSERT_TRUE(late.client.JoinRandomRoom());
  ASSERT_TRUE(PollUntil(All(), [&] { return !late.joinRandomFailures.empty(); }));

  // The match plays to its end: both sides get the results, then leave.
  ASSERT_TRUE(ExchangeResults(*host, *guest));
  // Still unset after the results, which shows that the server is waiting for the players to
  // leave.
  EXPECT_EQ(exit_code.load(), -2);
  host->client.LeaveRoom(false);
  guest->client.LeaveRoom(false);
  // With no match left the server stops and tells who is still connected why.
  ASSERT_TRUE(PollUntil(
      All(), [&] { return !late.disconnects.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(late.disconnects.front(), DisconnectCause::ServerShutdown);
  // Joining first makes the exit code final and the log below complete.
  stopper.join();
  EXPECT_EQ(exit_code.load(), 0) << server_.ServiceLog();

  // Every line of its log is one JSON object, and none holds the players' ticket.
  const std::string log = server_.ServiceLog();
  EXPECT_EQ(log.find(kTicket), std::string::npos);
  std::istringstream lines(log);
  std::string line;
  int parsed_lines = 0;
  while (std::getline(lines, line)) {
    // The line announcing the address is plain text, not JSON; rfind from position 0 tests for it
    // as a prefix.
    if (line.empty() || line.rfind("listening: ", 0) == 0) continue;
    // With exceptions off, a bad line parses to a discarded value, which is no object, so the
    // assertion below can print the line itself.
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << line;
    EXPECT_EQ(parsed["component"], "rooms");
    for (const char* field : {"time", "level", "message"})
      EXPECT_TRUE(parsed.contains(field)) << line;
    ++parsed_lines;
  }
  // Guards against an empty log, which would pass the loop without checking anything.
  EXPECT_GE(parsed_lines, 2);
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty string, which the JSON parser then rejects by
// throwing.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The example scrape configuration is valid, and every metric the example dashboard graphs is one
// the two services really expose.
TEST(MonitoringExamples, TheDashboardGraphsOnlyWhatTheServicesExpose) {
  const std::filesystem::path folder = SWITCHBACK_MONITORING_DIR;
  const auto checked =
      test_support::RunProgram(SWITCHBACK_PROMTOOL, {"check", "config", folder / "prometheus.yml"});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;

  test_support::BackendOptions backend_options;
  const int backend_metrics = test_support::FreeLoopbackPort();
  backend_options.serve_args = {"--metrics-listen", std::to_string(backend_metrics)};
  test_support::BackendProcess backend(backend_options);
  test_support::RoomsOptions rooms_options;
  const int rooms_metrics = test_support::FreeLoopbackPort();
  rooms_options.extraArgs = {"--metrics-listen", std::to_string(rooms_metrics)};
  test_support::RoomsProcess rooms(rooms_options);
  // A first answer makes the request counters' family appear.
  ASSERT_TRUE(test_support::AcceptsConnections(backend.Port()));
  httplib::Client http("127.0.0.1", backend.Port());
  // Only an answer is needed here, whatever its status.
  ASSERT_TRUE(http.Get("/health"));
  const std::string exposed = Scrape(backend_metrics) + Scrape(rooms_metrics);

  const auto dashboard = nlohmann::json::parse(FileText(folder / "switchback-dashboard.json"));
  // Stops at the first character that is not a small letter or underscore, so
  // switchback_rooms_rooms{state="full"} yields switchback_rooms_rooms without its labels.
  const std::regex metric("switchback_[a-z_]+");
  std::set<std::string> graphed;
  for (const auto& panel : dashboard["panels"]) {
    for (const auto& target : panel["targets"]) {
      const std::string expr = target["expr"];
      for (auto it = std::sregex_iterator(expr.begin(), expr.end(), metric); it != std::sregex_iterator();
           ++it)
        graphed.insert(it->str());
    }
  }
  // Without a lower bound, a dashboard whose layout had changed could yield no names and pass the
  // loop below.
  EXPECT_GE(graphed.size(), 15u);
  // The leading newline ties the name to the start of a line, where samples stand; a mention
  // inside a HELP or TYPE comment does not count.
  for (const auto& name : graphed)
    EXPECT_NE(exposed.find("\n" + name), std::string::npos) << name << " is graphed but not exposed";
}

}  // namespace
