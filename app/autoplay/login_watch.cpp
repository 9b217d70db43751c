/*
 * Looks at the login from a frame-start hook and quits the application when its status is one that
 * waits for a person. The stored reason doubles as the failed flag, so later frames report nothing
 * more.
 */
#include "app/autoplay/login_watch.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "sdk/login/process_deep_link_mngr.h"

namespace app {

using Login = OrvikSDK::ProcessDeepLinkMngr;

AutoplayLoginWatch::AutoplayLoginWatch(engine::World& world, bool hadLink, std::FILE* err)
    : world_(world), hadLink_(hadLink), err_(err) {
  hook_ = world_.AddFrameStartHook([this] { Check(); });
}

AutoplayLoginWatch::~AutoplayLoginWatch() {
  // The hook calls through `this`, so it is removed here; the world must outlive the watch.
  world_.RemoveFrameStartHook(hook_);
}

void AutoplayLoginWatch::Check() {
  if (Failed()) return;
  const Login* login = Login::Instance();
  // With no login object yet, a later frame looks again.
  if (!login) return;
  // Only these two wait for a person; an unreachable backend is tried again by the login itself.
  if (login->status != Login::Status::NoApp && login->status != Login::Status::NotLoggedInWithLauncher)
    return;
  why_ = hadLink_
             ? "the launch link was refused (it carries no access token, or the backend did not accept it)"
             : "no launch link was given (pass switchback://mylink?access_token=... as an argument, "
               "or on standard input with --link-stdin)";
  engine::log::Error("autoplay: cannot log in: {}", why_);
  std::fprintf(err_, "switchback: autoplay cannot log in: %s\n", why_.c_str());
  std::fflush(err_);
  engine::Application::Quit();
}

}  // namespace app
