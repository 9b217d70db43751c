/*
 * Parses a Redis address and runs commands over one hiredis connection, opened on first use. Run
 * wraps Pipeline, which connects if needed and passes the commands to Exchange, where replies are
 * copied into RedisValue. A transport failure goes through Drop, which records the error and
 * leaves the context null, so the next call reconnects. This state has no lock, so calls on one
 * link must not overlap.
 */
#include "services/rooms/cluster/redis_link.h"

#include <cerrno>
#include <charconv>

namespace rooms::cluster {
namespace {

timeval ToTimeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  // The remainder keeps tv_usec below one million: 1500 ms becomes 1 s and 500000 us.
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

// Copies nested replies recursively, so the result outlives the redisReply, which the caller still
// has to free. A type without a case here comes out as Nil.
RedisValue Convert(const redisReply* reply) {
  RedisValue value;
  switch (reply->type) {
    case REDIS_REPLY_INTEGER:
      value.type = RedisValue::Type::Integer;
      value.integer = reply->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      value.type = RedisValue::Type::Text;
      value.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_ERROR:
      value.type = RedisValue::Type::Error;
      value.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_ARRAY:
      value.type = RedisValue::Type::List;
      for (size_t i = 0; i < reply->elements; ++i)
        value.list.push_back(Convert(reply->element[i]));
      break;
    default:
      break;  // nil
  }
  return value;
}

}  // namespace

std::optional<RedisAddress> ParseRedisUrl(std::string_view url) {
  constexpr std::string_view kScheme = "redis://";
  if (url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  RedisAddress address;
  const size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) {
    address.host = std::string(rest);
  } else {
    address.host = std::string(rest.substr(0, colon));
    const std::string_view port = rest.substr(colon + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The parse must reach the end of the text, so 6380x is refused, as is an empty port.
    if (error != std::errc{} || end != port.data() + port.size() || value < 1 || value > 65535)
      return std::nullopt;
    address.port = value;
  }
  // Credentials and paths are refused, not ignored: user:pw@cache:6379 leaves user:pw@cache as the
  // host, and the @ rejects it.
  if (address.host.empty() || address.host.find_first_of("/@?# ") != std::string::npos) return std::nullopt;
  return address;
}

RedisLink::RedisLink(RedisAddress address, std::chrono::milliseconds timeout)
    : address_(std::move(address)), timeout_(timeout) {}

RedisLink::~RedisLink() {
  if (context_) redisFree(context_);
}

bool RedisLink::EnsureConnected() {
  if (context_) return true;
  context_ = redisConnectWithTimeout(address_.host.c_str(), address_.port, ToTimeval(timeout_));
  if (!context_ || context_->err) {
    Drop("connect");
    return false;
  }
  // The deadline given to the connect does not cover later reads and writes, so it is set for them
  // too.
  redisSetTimeout(context_, ToTimeval(timeout_));
  redisEnableKeepAlive(context_);
  error_.clear();
  return true;
}

void RedisLink::Drop(const char* what) {
  // Worked out before anything else can change errno or free the context. A passed read deadline
  // is also REDIS_ERR_IO, but with another errno, so it does not count as a close.
  closedByServer_ = context_ && (context_->err == REDIS_ERR_EOF ||
                                 (context_->err == REDIS_ERR_IO && (errno == ECONNRESET || errno == EPIPE)));
  if (context_) {
    error_ = std::string(what) + ": " + (context_->err ? context_->errstr : "connection lost");
    redisFree(context_);
    context_ = nullptr;
  } else {
    error_ = std::string(what) + ": cannot allocate a connection";
  }
}

std::optional<RedisValue> RedisLink::Run(const std::vector<std::string>& args) {
  auto replies = Pipeline({args});
  if (!replies) return std::nullopt;
  return std::move(replies->front());
}

std::optional<std::vector<RedisValue>> RedisLink::Pipeline(
    const std::vector<std::vector<std::string>>& commands) {
  if (commands.empty()) return std::vector<RedisValue>{};
  // Read before EnsureConnected, after which context_ is set either way and an old connection
  // looks like a new one.
  const bool reused = context_ != nullptr;
  if (!EnsureConnected()) return std::nullopt;
  auto replies = Exchange(commands);
  // A kept connection that the server closed (Redis restarted since the last call) never carried
  // these commands to a live Redis: they go once more on a new connection. A deadline that
  // passed is not retried: the commands may have run.
  if (!replies && reused && closedByServer_ && EnsureConnected()) replies = Exchange(commands);
  return replies;
}

std::optional<std::vector<RedisValue>> RedisLink::Exchange(
    const std::vector<std::vector<std::string>>& commands) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const auto& command : commands) {
    argv.clear();
    lengths.clear();
    for (const auto& arg : command) {
      argv.push_back(arg.data());
      lengths.push_back(arg.size());
    }
    // This only formats the command into the context's output buffer, so argv and lengths can be
    // reused; the first redisGetReply sends the batch.
    if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
        REDIS_OK) {
      Drop("send");
      return std::nullopt;
    }
  }
  std::vector<RedisValue> values;
  values.reserve(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    // One failed read discards the replies already collected, so an empty result does not mean
    // that no command ran.
    if (redisGetReply(context_, &raw) != REDIS_OK || raw == nullptr) {
      Drop("reply");
      return std::nullopt;
    }
    std::unique_ptr<redisReply, decltype(&freeReplyObject)> reply(static_cast<redisReply*>(raw),
                                                                  freeReplyObject);
    values.push_back(Convert(reply.get()));
  }
  return values;
}

}  // namespace rooms::cluster
