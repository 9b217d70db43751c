#include "support/postgres_process.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/loopback_port.h"

extern char** environ;

namespace test_support {
namespace {

// Where Debian puts the server's programs (the build checks they are there).
#ifndef SWITCHBACK_POSTGRES_BIN_DIR
#define SWITCHBACK_POSTGRES_BIN_DIR "/usr/lib/postgresql/15/bin"
#endif
const std::filesystem::path kBinDir = SWITCHBACK_POSTGRES_BIN_DIR;

// The cluster's superuser. Logins from 127.0.0.1 and the socket folder are trusted: the server
// listens nowhere else and lives only as long as the test.
constexpr const char* kSuperuser = "switchback";

void HandToUser(const std::filesystem::path& path, const passwd& user) {
  if (chown(path.c_str(), user.pw_uid, user.pw_gid) != 0)
    throw std::runtime_error("cannot hand " + path.string() + " to the postgres user");
}

// The server runs as the postgres user when the tests run as root, so its folder must lie where
// that user can reach: a private TMPDIR (mode 0700, as a clean-room run makes) would lock it out,
// and then the cluster goes under /tmp, which everybody can traverse.
std::filesystem::path ClusterBase() {
  const std::filesystem::path base = TempFolder::SystemTemporaryFolder();
  if (geteuid() != 0) return base;
  std::error_code error;
  for (std::filesystem::path p = std::filesystem::absolute(base, error); !p.empty(); p = p.parent_path()) {
    const auto perms = std::filesystem::status(p, error).permissions();
    if (error || (perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none) return "/tmp";
    if (p == p.root_path()) break;
  }
  return base;
}

bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 60) return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

PostgresProcess::PostgresProcess()
    : folder_(ClusterBase()),
      data_(folder_.Path() / "data"),
      sockets_(folder_.Path() / "sockets"),
      log_(folder_.Path() / "server.log") {
  std::filesystem::create_directory(sockets_);
  if (geteuid() == 0) {
    const passwd* user = getpwnam("postgres");
    if (user == nullptr)
      throw std::runtime_error(
          "running as root, and there is no postgres user (install the postgresql package)");
    as_postgres_user_ = true;
    HandToUser(folder_.Path(), *user);
    HandToUser(sockets_, *user);
  }
  // --no-sync: the new cluster's files need not be flushed (the folder dies with the test); the
  // server itself runs with fsync on.
  if (RunAsOwner({(kBinDir / "initdb").string(), "--pgdata", data_.string(), "--username", kSuperuser,
                  "--auth", "trust", "--encoding", "UTF8", "--locale", "C", "--no-sync",
                  "--no-instructions"}) != 0)
    throw std::runtime_error("initdb failed (is the postgresql package installed?):\n" + Log());
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    port_ = FreeLoopbackPort();
    started = port_ != 0 && Launch();
    if (!started) Kill();
  }
  if (!started) throw std::runtime_error("the PostgreSQL server did not start:\n" + Log());
  try {
    CreateDatabase("switchback");
  } catch (...) {
    Kill();  // the destructor does not run for a constructor that throws
    throw;
  }
}

PostgresProcess::~PostgresProcess() {
  Stop();
}

std::string PostgresProcess::UrlOf(const std::string& database) const {
  return std::string("postgresql://") + kSuperuser + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresProcess::CreateDatabase(const std::string& name) {
  if (!PlainName(name)) throw std::invalid_argument("not a plain database name: " + name);
  const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(UrlOf("postgres").c_str()),
                                                                &PQfinish);
  if (PQstatus(connection.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("cannot connect to create a database: ") +
                             PQerrorMessage(connection.get()));
  // A name cannot be a bound parameter in CREATE DATABASE; it was checked to be plain above.
  const std::unique_ptr<PGresult, decltype(&PQclear)> result(
      PQexec(connection.get(), ("CREATE DATABASE " + name).c_str()), &PQclear);
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
    throw std::runtime_error(std::string("CREATE DATABASE failed: ") + PQerrorMessage(connection.get()));
  return UrlOf(name);
}

bool PostgresProcess::Launch() {
  pid_ = SpawnAsOwner({(kBinDir / "postgres").string(), "-D", data_.string(), "-p", std::to_string(port_),
                       "-k", sockets_.string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=on", "-c",
                       "synchronous_commit=on", "-c", "max_connections=100", "-c", "shared_buffers=16MB",
                       "-c", "logging_collector=off"});
  if (pid_ <= 0) {
    pid_ = -1;
    return false;
  }
  // Generous: a busy machine replays the journal of a killed server before it answers.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Answers()) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up (port taken, old memory in use)
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool PostgresProcess::Answers() const {
  if (!AcceptsConnections(port_)) return false;
  return PQping(UrlOf("postgres").c_str()) == PQPING_OK;
}

void PostgresProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void PostgresProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGINT);  // fast shutdown: ends the sessions, then a clean checkpoint
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      Kill();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

void PostgresProcess::Start() {
  Kill();
  // The killed server's sessions notice it is gone and leave on their own, but until they have,
  // the new server refuses to start beside their shared memory: try again for a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Launch()) {
    Kill();
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("the PostgreSQL server did not start again:\n" + Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string PostgresProcess::Log() const {
  std::ifstream in(log_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t PostgresProcess::SpawnAsOwner(const std::vector<std::string>& args) const {
  std::vector<std::string> command;
  if (as_postgres_user_) {
    // setpriv replaces itself with the program (no process in between), so the pid is the server's
    // and a SIGKILL reaches it.
    command = {"setpriv", "--reuid=postgres", "--regid=postgres", "--init-groups", "--"};
  }
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : command)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // From a folder the owner may enter, output appended to the log.
  posix_spawn_file_actions_addchdir_np(&actions, folder_.Path().c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int PostgresProcess::RunAsOwner(const std::vector<std::string>& args) const {
  const pid_t pid = SpawnAsOwner(args);
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace test_support
