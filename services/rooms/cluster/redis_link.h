// One blocking connection to Redis with short deadlines, for the room server's shared directory.
// Every call is a single command (or a pipeline) sent as an argument vector, so no value is ever
// parsed as part of a command. A failed call drops the connection; the next call reconnects (a
// call on a connection that broke since the last one is tried once more on a new connection).
#pragma once

#include <hiredis/hiredis.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rooms::cluster {

// "redis://HOST:PORT" (the port defaults to 6379); nothing when the text is not of that form.
struct RedisAddress {
  std::string host;
  int port = 6379;
};
std::optional<RedisAddress> ParseRedisUrl(std::string_view url);

// A reply as plain values: nil, integer, text (status, string and error replies) or a list.
struct RedisValue {
  enum class Type { Nil, Integer, Text, Error, List };
  Type type = Type::Nil;
  long long integer = 0;
  std::string text;
  std::vector<RedisValue> list;

  bool IsNil() const { return type == Type::Nil; }
  bool IsError() const { return type == Type::Error; }
};

class RedisLink {
 public:
  RedisLink(RedisAddress address, std::chrono::milliseconds timeout);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  // Runs one command; nothing when Redis cannot be reached or the connection broke (an error reply
  // is a value of type Error).
  std::optional<RedisValue> Run(const std::vector<std::string>& args);
  // Sends several commands at once and reads their replies in order; nothing on a transport failure.
  std::optional<std::vector<RedisValue>> Pipeline(const std::vector<std::vector<std::string>>& commands);

  bool Connected() const { return context_ != nullptr; }
  // The last transport failure, for the log ("" when none).
  const std::string& LastError() const { return error_; }

 private:
  bool EnsureConnected();
  std::optional<std::vector<RedisValue>> Exchange(const std::vector<std::vector<std::string>>& commands);
  void Drop(const char* what);

  RedisAddress address_;
  std::chrono::milliseconds timeout_;
  redisContext* context_ = nullptr;
  std::string error_;
  bool closedByServer_ = false;  // the last failure was the server closing the connection
};

}  // namespace rooms::cluster
