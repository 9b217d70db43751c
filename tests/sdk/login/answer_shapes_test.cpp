// Profile answers that report success but lack parts the login needs, from a stand-in server.
#include <atomic>
#include <memory>

#include "engine/core/log.h"
#include "engine/http/loopback_servers.h"
#include "login_world.h"
#include "sdk/login/login_pref_keys.h"

namespace login_test {
namespace {

using OrvikSDK::ProcessDeepLinkMngr;
using Status = ProcessDeepLinkMngr::Status;

const char* kFullProfile =
    R"({"success":true,"message":"","user":{"id":5,"games":[{"game_slug":"switchback","version":"2.4.0"}]},)"
    R"("tokens":{"access_token":"A.B.C","refresh_token":"R.S.T"}})";
// Differs from the full profile only in the game slug and keeps the same version, so a login that
// looked at the version without matching the slug would wrongly go on.
const char* kWithoutThisGame =
    R"({"success":true,"message":"","user":{"id":5,"games":[{"game_slug":"other","version":"2.4.0"}]},)"
    R"("tokens":{"access_token":"A.B.C","refresh_token":"R.S.T"}})";

class AnswerShapes : public LoginWorld {
 protected:
  // The profile answers, in order (the last one repeats).
  void Serve(std::vector<std::string> answers) {
    // The handlers read these members through this, so a second Serve in the same test only swaps
    // the answers and restarts the count; server and port stay as they are.
    answers_ = std::move(answers);
    served_ = 0;
    if (server_) return;
    server_ = std::make_unique<test_servers::HttplibServer>([this](httplib::Server& s) {
      s.Get("/authenticate/me", [this](const httplib::Request&, httplib::Response& res) {
        // With two answers the indexes run 0, 1, 1, 1, while the count keeps rising and so tells
        // how often the profile was read. The list must not be empty, or size() - 1 would wrap
        // around.
        const size_t n = std::min<size_t>(served_++, answers_.size() - 1);
        res.set_content(answers_[n], "application/json");
        res.set_header("Connection", "close");  // the server can stop at once when the test ends
      });
      s.Post(R"(/game/join/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"success":true,"message":""})", "application/json");
        res.set_header("Connection", "close");
      });
    });
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:" + std::to_string(server_->Port());
  }
  std::vector<std::string> answers_;
  // Atomic because the handler counts on the server's side while the test reads the value.
  std::atomic<size_t> served_{0};
  // Declared last and therefore destroyed first, before the answers and the counter its handlers
  // use.
  std::unique_ptr<test_servers::HttplibServer> server_;
};

TEST_F(AnswerShapes, SuccessWithoutPlayerOrTokensEndsOnThePanel) {
  // Three shapes lead to the same end: neither player nor tokens, tokens set to null, and tokens
  // with an empty access token.
  for (const char* answer :
       {R"({"success":true,"message":""})", R"({"success":true,"message":"","user":{"id":5},"tokens":null})",
        R"({"success":true,"message":"","user":{"id":5},"tokens":{"access_token":""}})"}) {
    Serve({answer});
    engine::LogCapture log;
    Start(LinkWith("x.y.z"));
    RunFor(1);
    EXPECT_EQ(login->status, Status::NotLoggedInWithLauncher) << answer;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no player or no tokens")) << answer;
    // The login of this round has to be gone before the next Start, because a second login beside
    // a living one removes itself. The frame lets the removal take effect.
    world.Destroy(&login->Object());
    world.RunFrames(1);
  }
}

TEST_F(AnswerShapes, AProfileWithoutThisGameEndsInTheUpdatePopup) {
  // With FirstJoin set the login takes the path of a returning player, which compares the game
  // version before it opens the main scene.
  engine::Prefs::SetInt(OrvikSDK::LoginPrefKeys::FirstJoin, 1);
  Serve({kWithoutThisGame});
  Start(LinkWith("x.y.z"));
  ASSERT_TRUE(RunUntil([&] { return ShownStatusPopup() != nullptr; }, 20));
  EXPECT_EQ(ShownStatusTitle(), TitleOf(OrvikSDK::StatusTypes::UpdateGameVersion));
  // The count includes the read that starts the login, so at least three more must have followed
  // it.
  EXPECT_GE(served_.load(), 4u) << "the profile was read again while waiting";
}

TEST_F(AnswerShapes, AFinalProfileWithoutPlayerEndsOnThePanel) {
  engine::Prefs::SetInt(OrvikSDK::LoginPrefKeys::FirstJoin, 1);
  // The first answer is complete and lets the login start. Each later one has tokens but no
  // player, so the fault only shows when the profile is read again.
  Serve({kFullProfile,
         R"({"success":true,"message":"","tokens":{"access_token":"D.E.F","refresh_token":"G"}})"});
  engine::LogCapture log;
  Start(LinkWith("x.y.z"));
  RunFor(5);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the profile answer has no player"));
  EXPECT_EQ(login->status, Status::NotLoggedInWithLauncher);
  EXPECT_FALSE(InMainScene());
}

}  // namespace
}  // namespace login_test
