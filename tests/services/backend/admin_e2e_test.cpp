/*
 * Runs the backend's command line and checks what a script calling it relies on: the printed
 * lines, the exit code and the error text. The fixture tests send commands through `backend_`, and
 * the state they leave carries over within a test, so the order of the commands matters. `client_`
 * then uses a printed token to show that the commands and the running service see the same data.
 * The start tests do without the fixture, because they check how the process itself starts and
 * stops.
 */
#include "backend_client.h"

namespace backend_e2e {
namespace {

using AdminTest = BackendTest;

TEST_F(AdminTest, CommandsPrintOneMachineReadableValue) {
  EXPECT_EQ(backend_.Admin({"user", "add", "--email", "ada@example.test"}).Lines(),
            (std::vector<std::string>{"1"}));
  EXPECT_EQ(backend_.Admin({"user", "add"}).Lines(), (std::vector<std::string>{"2"}));
  // `coins` adds to the balance and prints the new total: 7.5, then 7.5 - 2.5 = 5. The ledger
  // further down lists the single changes, 7.5 and -2.5, not the totals.
  EXPECT_EQ(backend_.Admin({"coins", "1", "7.5"}).Lines(), (std::vector<std::string>{"7.5"}));
  EXPECT_EQ(backend_.Admin({"coins", "1", "-2.5"}).Lines(), (std::vector<std::string>{"5"}));
  EXPECT_EQ(backend_.Admin({"maintenance", "on"}).Lines(), (std::vector<std::string>{"on"}));
  EXPECT_EQ(backend_.Admin({"maintenance"}).Lines(), (std::vector<std::string>{"on"}));
  EXPECT_EQ(backend_.Admin({"clock", "--offset", "-90"}).Lines(), (std::vector<std::string>{"-90"}));
  EXPECT_EQ(backend_.Admin({"clock"}).Lines(), (std::vector<std::string>{"-90"}));
  EXPECT_EQ(backend_.Admin({"game", "set-version", "switchback", "2.0"}).Lines(),
            (std::vector<std::string>{"1"}));
  EXPECT_EQ(backend_.Admin({"game", "set-version", "other", "1.0"}).Lines(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(backend_.Admin({"nft", "add", "2", "#abcdef"}).Lines(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(backend_.Ledger(1), (std::vector<std::string>{"7.5", "-2.5"}));
  const auto token = backend_.Admin({"token", "1"}).Lines();
  ASSERT_EQ(token.size(), 1u);
  // Maintenance is still on and the clock is still set to -90 at this point, so the profile has to
  // be readable under both.
  EXPECT_EQ(client_.Profile(token[0]).body["user"]["email"], "ada@example.test");
}

TEST_F(AdminTest, RefusalsExitNonZeroWithAMessageAndChangeNothing) {
  backend_.AddUser();
  backend_.AddCoins(1, "3");
  struct Case {
    std::vector<std::string> args;
  };
  // Several cases depend on the setup above: taking 4 from a balance of 3 would leave -1, and the
  // e-mail address is refused because `AddUser` has already used it. Id 9 stands for a user who
  // does not exist.
  const Case cases[] = {
      {{"coins", "9", "1"}},
      {{"coins", "1", "1.234"}},
      {{"coins", "1", "ten"}},
      {{"coins", "1", "-4"}},
      {{"token", "9"}},
      {{"ledger", "9"}},
      {{"ledger", "1", "--game", "nothing"}},
      {{"nft", "add", "1", "not-a-colour"}},
      {{"nft", "add", "9", "#ffffff"}},
      {{"nft", "add", "1", "#ffffff", "--collection", "5"}},
      {{"maintenance", "sometimes"}},
      {{"user", "add", "--email", "player1@switchback.local"}},
      {{"user"}},
      {{"bogus"}},
  };
  for (const auto& c : cases) {
    const auto result = backend_.Admin(c.args);
    std::string shown;
    for (const auto& arg : c.args)
      shown += arg + " ";
    EXPECT_NE(result.exit_code, 0) << shown;
    EXPECT_FALSE(result.err.empty()) << shown;
  }
  // Just the 3 from the setup is left, so none of the refused `coins` calls wrote an entry before
  // failing.
  EXPECT_EQ(backend_.Ledger(1), (std::vector<std::string>{"3"}));
}

TEST_F(AdminTest, EveryCommandHasHelp) {
  const std::vector<std::vector<std::string>> commands = {
      {"serve"},       {"user", "add"}, {"token"}, {"coins"}, {"nft", "add"}, {"game", "set-version"},
      {"maintenance"}, {"clock"},       {"ledger"}};
  // Each command is copied, because the list is const and `--help` is added to it.
  for (auto args : commands) {
    args.push_back("--help");
    const auto result = test_support::RunBackend(args);
    EXPECT_EQ(result.exit_code, 0) << args[0];
    EXPECT_NE(result.out.find("--db"), std::string::npos) << args[0];
  }
}

TEST(BackendStart, RefusesToServeWithoutTheSigningKey) {
  test_support::TempFolder folder;
  // Port 0 lets the system pick a free port, so a port already in use cannot be the cause of the
  // failure. The checks below want the variable named in the error and no sign of listening in the
  // output.
  const auto result = test_support::RunBackend(
      {"serve", "--db", (folder.Path() / "b.db").string(), "--port", "0"}, {"SWITCHBACK_SIGNING_KEY="});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("SWITCHBACK_SIGNING_KEY"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("listening"), std::string::npos);
}

TEST(BackendStart, StopsCleanlyOnTerminate) {
  test_support::BackendProcess backend;
  // Checked before stopping, so that the 0 from `Stop` comes from a process that was really
  // running.
  EXPECT_TRUE(backend.Running());
  EXPECT_EQ(backend.Stop(), 0);
  EXPECT_FALSE(backend.Running());
}

}  // namespace
}  // namespace backend_e2e
