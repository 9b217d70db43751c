#include "services/rooms/cluster/cluster_directory.h"

#include <openssl/sha.h>

#include <map>
#include <random>
#include <utility>

namespace rooms::cluster {
namespace {

// Every script gets the key prefix as ARGV[1] and computes its keys from it.
constexpr const char* kNowMs = R"lua(
local function now_ms()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
)lua";

// A room is a candidate for join random (in the open index) while it is open and visible and has
// a seat that is neither taken nor claimed.
constexpr const char* kIndex = R"lua(
local function index_room(p, name)
  local r = redis.call('HMGET', p .. 'room:' .. name, 'open', 'visible', 'players', 'max')
  local claims = p .. 'claims:' .. name
  redis.call('ZREMRANGEBYSCORE', claims, '-inf', now_ms())
  local claimed = redis.call('ZCARD', claims)
  local seats = tonumber(r[4]) - tonumber(r[3])
  if r[1] == '1' and r[2] == '1' and claimed < seats then
    redis.call('ZADD', p .. 'open', 'NX', now_ms(), name)
    redis.call('ZREM', p .. 'held', name)
  else
    redis.call('ZREM', p .. 'open', name)
    if r[1] == '1' and r[2] == '1' and seats > 0 then
      -- full only with claims: back in the index when the first of them runs out
      local first = redis.call('ZRANGE', claims, 0, 0, 'WITHSCORES')
      redis.call('ZADD', p .. 'held', tonumber(first[2]), name)
    else
      redis.call('ZREM', p .. 'held', name)
    end
  end
end
local function node_alive(p, node)
  return node and redis.call('EXISTS', p .. 'node:' .. node) == 1
end
)lua";

// ARGV: prefix, name, node, open, visible, players, max, room_ttl_ms, created. Creates or
// refreshes a room of `node`. A room of another live node keeps the name (0) unless this one is
// older: after the directory lost its data both may have written it, and the room that existed
// first keeps it; the other node is told through its lost set (2). A room whose age is not known
// never takes a name.
constexpr const char* kPutRoom = R"lua(
local p, name, node = ARGV[1], ARGV[2], ARGV[3]
local created = tonumber(ARGV[9])
local key = p .. 'room:' .. name
local owner = redis.call('HGET', key, 'node')
local took = 0
if owner and owner ~= node and node_alive(p, owner) then
  local theirs = tonumber(redis.call('HGET', key, 'created') or '0')
  if created == 0 or (theirs > 0 and (theirs < created or (theirs == created and owner < node))) then
    return 0
  end
  redis.call('SADD', p .. 'lost:' .. owner, name)
  redis.call('PEXPIRE', p .. 'lost:' .. owner, ARGV[8])
  redis.call('DEL', p .. 'claims:' .. name)
  took = 1
end
redis.call('HSET', key, 'node', node, 'open', ARGV[4], 'visible', ARGV[5], 'players', ARGV[6], 'max', ARGV[7],
           'created', ARGV[9])
redis.call('PEXPIRE', key, ARGV[8])
index_room(p, name)
return 1 + took
)lua";

// Whether the directory may give out a name now: 'stale' when its epoch is not the caller's (the
// caller must write its rooms back first), 'recovering' while the nodes are doing so, else nil.
constexpr const char* kNameGate = R"lua(
local function name_gate(p, epoch)
  if redis.call('GET', p .. 'epoch') ~= epoch then return 'stale' end
  if redis.call('EXISTS', p .. 'recovering') == 1 then return 'recovering' end
  return nil
end
)lua";

// ARGV: as kPutRoom, then the caller's epoch. Takes the name unless a live node holds it (0); a
// dead node's name is free. Answers the time of the reservation (its age), or the gate's verdict.
constexpr const char* kReserveRoom = R"lua(
local p, name = ARGV[1], ARGV[2]
local key = p .. 'room:' .. name
if node_alive(p, redis.call('HGET', key, 'node')) then return 0 end
local gate = name_gate(p, ARGV[10])
if gate then return gate end
local created = now_ms()
redis.call('DEL', key, p .. 'claims:' .. name)
redis.call('HSET', key, 'node', ARGV[3], 'open', ARGV[4], 'visible', ARGV[5], 'players', ARGV[6], 'max', ARGV[7],
           'created', created)
redis.call('PEXPIRE', key, ARGV[8])
index_room(p, name)
return created
)lua";

// ARGV: prefix, candidate epoch, whether the caller knew an earlier one ('1'), window_ms. The
// directory's epoch, made from the candidate when Redis has none (it lost its data, or never had
// any). A caller that knew the directory before opens the recovery window.
constexpr const char* kEpoch = R"lua(
local p = ARGV[1]
local epoch = redis.call('GET', p .. 'epoch')
if not epoch then
  epoch = ARGV[2]
  redis.call('SET', p .. 'epoch', epoch)
end
if ARGV[3] == '1' then redis.call('SET', p .. 'recovering', '1', 'PX', ARGV[4], 'NX') end
return epoch
)lua";

// The seat check shared by both claims: ARGV: prefix, token, claim_ttl_ms. Answers
// {'ok', name, node, url}, {'full'} or {'none'} for one room.
constexpr const char* kClaimIn = R"lua(
local function claim_in(p, name, token, ttl, now)
  local r = redis.call('HMGET', p .. 'room:' .. name, 'node', 'open', 'visible', 'players', 'max')
  if not node_alive(p, r[1]) then
    redis.call('ZREM', p .. 'open', name)
    return {'none'}
  end
  if r[2] ~= '1' then return {'full'} end
  local claims = p .. 'claims:' .. name
  redis.call('ZREMRANGEBYSCORE', claims, '-inf', now)
  if tonumber(r[4]) + redis.call('ZCARD', claims) >= tonumber(r[5]) then
    redis.call('ZREM', p .. 'open', name)
    return {'full'}
  end
  redis.call('ZADD', claims, now + ttl, token)
  redis.call('PEXPIRE', claims, ttl)
  index_room(p, name)
  return {'ok', name, r[1], redis.call('HGET', p .. 'node:' .. r[1], 'url') or ''}
end
)lua";

// ARGV: prefix, token, claim_ttl_ms. The longest-waiting open, visible room with a free seat. It
// looks at the oldest candidates only (stale ones it meets leave the index), so a claim costs the
// same however many rooms there are.
constexpr const char* kClaimRandom = R"lua(
local p, token, ttl = ARGV[1], ARGV[2], tonumber(ARGV[3])
local now = now_ms()
for _, name in ipairs(redis.call('ZRANGEBYSCORE', p .. 'held', '-inf', now, 'LIMIT', 0, 32)) do
  redis.call('ZREM', p .. 'held', name)
  if redis.call('EXISTS', p .. 'room:' .. name) == 1 then index_room(p, name) end
end
for _, name in ipairs(redis.call('ZRANGE', p .. 'open', 0, 31)) do
  if redis.call('HGET', p .. 'room:' .. name, 'visible') == '1' then
    local answer = claim_in(p, name, token, ttl, now)
    if answer[1] == 'ok' then return answer end
  else
    redis.call('ZREM', p .. 'open', name)
  end
end
return {'none'}
)lua";

// ARGV: as kPutRoom, then token, claim_ttl_ms, the caller's epoch. A seat in the longest-waiting
// open, visible room of the same maximum ({'ok', ...} as a claim), else the name reserved
// ({'reserved', created}), taken ({'taken'}) or not given out now ({'stale'}, {'recovering'}).
constexpr const char* kClaimOrReserve = R"lua(
local p, name, max = ARGV[1], ARGV[2], ARGV[7]
local token, ttl, now = ARGV[10], tonumber(ARGV[11]), now_ms()
for _, candidate in ipairs(redis.call('ZRANGE', p .. 'open', 0, 31)) do
  local r = redis.call('HMGET', p .. 'room:' .. candidate, 'visible', 'max')
  if r[1] == '1' and r[2] == max then
    local answer = claim_in(p, candidate, token, ttl, now)
    if answer[1] == 'ok' then return answer end
  end
end
local key = p .. 'room:' .. name
if node_alive(p, redis.call('HGET', key, 'node')) then return {'taken'} end
local gate = name_gate(p, ARGV[12])
if gate then return {gate} end
redis.call('DEL', key, p .. 'claims:' .. name)
redis.call('HSET', key, 'node', ARGV[3], 'open', ARGV[4], 'visible', ARGV[5], 'players', ARGV[6], 'max', max,
           'created', now)
redis.call('PEXPIRE', key, ARGV[8])
index_room(p, name)
return {'reserved', now}
)lua";

// ARGV: prefix, token, claim_ttl_ms, name. A name not found while the directory is being restored
// may be one a node has not written back yet: {'recovering'}, not {'none'}.
constexpr const char* kClaimNamed = R"lua(
local p = ARGV[1]
local answer = claim_in(p, ARGV[4], ARGV[2], tonumber(ARGV[3]), now_ms())
if answer[1] == 'none' and (redis.call('EXISTS', p .. 'recovering') == 1 or redis.call('EXISTS', p .. 'epoch') == 0) then
  return {'recovering'}
end
return answer
)lua";

// ARGV: prefix, name, token. Gives an unused claim back.
constexpr const char* kRelease = R"lua(
local p, name = ARGV[1], ARGV[2]
if redis.call('ZREM', p .. 'claims:' .. name, ARGV[3]) == 0 then return 0 end
if redis.call('EXISTS', p .. 'room:' .. name) == 1 then index_room(p, name) end
return 1
)lua";

// ARGV: prefix, name, token. A live claim becomes a taken seat.
constexpr const char* kRedeem = R"lua(
local p, name, token = ARGV[1], ARGV[2], ARGV[3]
local claims = p .. 'claims:' .. name
local expires = redis.call('ZSCORE', claims, token)
if not expires then return 0 end
redis.call('ZREM', claims, token)
if tonumber(expires) < now_ms() or redis.call('EXISTS', p .. 'room:' .. name) == 0 then return 0 end
redis.call('HINCRBY', p .. 'room:' .. name, 'players', 1)
return 1
)lua";

// ARGV: prefix, name, node. Frees the name of a room of `node`.
constexpr const char* kRemoveRoom = R"lua(
local p, name = ARGV[1], ARGV[2]
if redis.call('HGET', p .. 'room:' .. name, 'node') ~= ARGV[3] then return 0 end
redis.call('DEL', p .. 'room:' .. name, p .. 'claims:' .. name)
redis.call('ZREM', p .. 'open', name)
redis.call('ZREM', p .. 'held', name)
return 1
)lua";

std::string Flag(bool value) {
  return value ? "1" : "0";
}

std::vector<std::string> RoomArgs(const ClusterOptions& options, const SharedRoom& room) {
  return {options.prefix,
          room.name,
          options.nodeId,
          Flag(room.open),
          Flag(room.visible),
          std::to_string(room.players),
          std::to_string(room.maxPlayers),
          std::to_string(options.roomTtl.count()),
          std::to_string(room.created)};
}

bool IsOne(const std::optional<RedisValue>& reply) {
  return reply && reply->type == RedisValue::Type::Integer && reply->integer == 1;
}

// A script's full text (the shared functions first) and its SHA-1, by which Redis knows it once it
// has seen it: calls send the digest, and the text only when Redis asks for it (NOSCRIPT, after a
// restart).
struct Prepared {
  std::string text;
  std::string sha;
};

const Prepared& Prepare(const char* body) {
  static std::map<const char*, Prepared> prepared;
  auto it = prepared.find(body);
  if (it != prepared.end()) return it->second;
  Prepared p;
  p.text = std::string(kNowMs) + kIndex + kClaimIn + kNameGate + body;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(p.text.data()), p.text.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char byte : digest) {
    p.sha.push_back(kHex[byte >> 4]);
    p.sha.push_back(kHex[byte & 15]);
  }
  return prepared.emplace(body, std::move(p)).first->second;
}

// EVALSHA of the script, or EVAL with its text (`withText`).
std::vector<std::string> EvalCommand(const char* body, std::vector<std::string> args, bool withText = false) {
  const Prepared& script = Prepare(body);
  std::vector<std::string> command{withText ? "EVAL" : "EVALSHA", withText ? script.text : script.sha, "0"};
  for (auto& arg : args)
    command.push_back(std::move(arg));
  return command;
}

bool AskedForText(const RedisValue& reply) {
  return reply.IsError() && reply.text.rfind("NOSCRIPT", 0) == 0;
}

}  // namespace

const char* Describe(ClusterStatus status) {
  switch (status) {
    case ClusterStatus::Ok:
      return "ok";
    case ClusterStatus::NameTaken:
      return "a room of that name exists on some node";
    case ClusterStatus::NoRoom:
      return "no open room with a free seat";
    case ClusterStatus::Full:
      return "the room is full or closed";
    case ClusterStatus::Unavailable:
      return "the room directory (Redis) cannot be reached";
    case ClusterStatus::Recovering:
      return "the room directory is being restored after a restart; try again in a moment";
  }
  return "?";
}

ClusterDirectory::ClusterDirectory(ClusterOptions options)
    : options_(std::move(options)), link_(options_.redis, options_.timeout) {}

std::optional<RedisValue> ClusterDirectory::Script(const char* body, std::vector<std::string> args) {
  auto reply = link_.Run(EvalCommand(body, args));
  if (reply && AskedForText(*reply)) reply = link_.Run(EvalCommand(body, std::move(args), /*withText=*/true));
  available_ = reply.has_value() && !(reply->IsError() && reply->text.rfind("LOADING", 0) == 0);
  if (!available_) return std::nullopt;
  return reply;
}

SharedRoom ClusterDirectory::Known(const SharedRoom& room) const {
  SharedRoom known = room;
  if (auto it = own_.find(room.name); it != own_.end() && known.created == 0)
    known.created = it->second.created;
  return known;
}

void ClusterDirectory::Lose(const std::string& name) {
  if (own_.erase(name) > 0) lost_.push_back(name);
}

std::vector<std::string> ClusterDirectory::TakeLostRooms() {
  return std::exchange(lost_, {});
}

bool ClusterDirectory::Heartbeat(const std::vector<SharedRoom>& ownRooms) {
  for (const SharedRoom& room : ownRooms)
    if (auto it = own_.find(room.name); it != own_.end()) it->second = Known(room);
  return Heartbeat();
}

std::optional<bool> ClusterDirectory::FollowEpoch(const RedisValue& stored, std::string& epoch) {
  if (!stored.IsNil() && stored.text == epoch_) {
    epoch = epoch_;
    return false;
  }
  auto reply = Script(kEpoch, {options_.prefix, NewToken(), epoch_.empty() ? "0" : "1",
                               std::to_string(options_.ttl.count())});
  if (!reply || reply->type != RedisValue::Type::Text) return std::nullopt;
  epoch = reply->text;
  return epoch != epoch_;
}

bool ClusterDirectory::WriteRooms() {
  if (own_.empty()) return true;
  // The first room on its own makes sure Redis knows the script; the rest go in one pipeline.
  std::vector<const SharedRoom*> rooms;
  for (const auto& [name, room] : own_)
    rooms.push_back(&room);
  auto first = Script(kPutRoom, RoomArgs(options_, *rooms.front()));
  if (!first || first->IsError()) return false;
  std::vector<std::vector<std::string>> commands;
  commands.reserve(rooms.size() - 1);
  for (size_t i = 1; i < rooms.size(); ++i)
    commands.push_back(EvalCommand(kPutRoom, RoomArgs(options_, *rooms[i])));
  auto replies = link_.Pipeline(commands);
  available_ = replies.has_value();
  if (!available_) return false;
  // A put that an older room of another node refused is a name this node no longer holds.
  std::vector<std::string> refused;
  if (first->type == RedisValue::Type::Integer && first->integer == 0) refused.push_back(rooms.front()->name);
  for (size_t i = 0; i < replies->size(); ++i) {
    const RedisValue& reply = (*replies)[i];
    if (reply.type == RedisValue::Type::Integer && reply.integer == 0) refused.push_back(rooms[i + 1]->name);
  }
  for (const std::string& name : refused)
    Lose(name);
  return true;
}

bool ClusterDirectory::Heartbeat() {
  const std::string nodeKey = options_.prefix + "node:" + options_.nodeId;
  auto replies = link_.Pipeline({{"HSET", nodeKey, "url", options_.publicUrl, "region", options_.region},
                                 {"PEXPIRE", nodeKey, std::to_string(options_.ttl.count())},
                                 {"SADD", options_.prefix + "nodes", options_.nodeId},
                                 {"GET", options_.prefix + "epoch"},
                                 {"SPOP", options_.prefix + "lost:" + options_.nodeId, "64"}});
  available_ = replies.has_value() && !replies->front().IsError();
  if (!available_) return false;
  for (const RedisValue& name : (*replies)[4].list)
    Lose(name.text);
  if (!toRemove_.empty()) {
    std::vector<std::vector<std::string>> removals;
    for (const std::string& name : toRemove_)
      removals.push_back(
          EvalCommand(kRemoveRoom, {options_.prefix, name, options_.nodeId}, /*withText=*/true));
    if (!link_.Pipeline(removals)) {
      available_ = false;
      return false;
    }
    toRemove_.clear();
  }
  std::string epoch;
  const auto epochChanged = FollowEpoch((*replies)[3], epoch);
  if (!epochChanged) {
    available_ = false;
    return false;
  }
  // The rooms' entries outlive the node's by far, so they are written again only now and then, and
  // at once when the node's entry was new (first beat, or it expired) or Redis lost everything.
  const bool nodeWasNew = replies->front().integer > 0;
  const auto now = std::chrono::steady_clock::now();
  if (!nodeWasNew && !*epochChanged && now < nextRoomRefresh_) return true;
  if (!WriteRooms()) return false;
  nextRoomRefresh_ = now + options_.roomTtl / 3;
  epoch_ = epoch;  // only once the rooms are back under it
  return true;
}

ClusterStatus ClusterDirectory::Reserve(const SharedRoom& room) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto args = RoomArgs(options_, room);
    args.push_back(epoch_);
    auto reply = Script(kReserveRoom, std::move(args));
    if (!reply || reply->IsError()) return ClusterStatus::Unavailable;
    if (reply->type == RedisValue::Type::Integer) {
      if (reply->integer == 0) return ClusterStatus::NameTaken;
      SharedRoom reserved = room;
      reserved.created = reply->integer;
      own_[room.name] = reserved;
      toRemove_.erase(room.name);
      return ClusterStatus::Ok;
    }
    if (reply->text != "stale") return ClusterStatus::Recovering;
    // The directory changed under this node: its rooms go back first, then the name is asked for.
    if (!Heartbeat()) return ClusterStatus::Unavailable;
  }
  return ClusterStatus::Recovering;
}

bool ClusterDirectory::Update(const SharedRoom& room) {
  const SharedRoom known = Known(room);
  const bool mine = own_.count(room.name) > 0;
  if (mine) own_[room.name] = known;  // what the next rewrite writes, even when this one fails
  if (!available_) return false;
  const auto reply = Script(kPutRoom, RoomArgs(options_, known));
  if (!reply || reply->type != RedisValue::Type::Integer) return false;
  if (reply->integer == 0 && mine) Lose(room.name);
  return reply->integer > 0;
}

bool ClusterDirectory::Remove(std::string_view name) {
  own_.erase(std::string(name));
  const auto reply =
      available_ ? Script(kRemoveRoom, {options_.prefix, std::string(name), options_.nodeId}) : std::nullopt;
  if (!reply) {
    toRemove_.emplace(name);
    return false;
  }
  return IsOne(reply);
}

std::string ClusterDirectory::NewToken() {
  static std::random_device device;
  const unsigned long long noise = (static_cast<unsigned long long>(device()) << 32) ^ device();
  return options_.nodeId + "." + std::to_string(++serial_) + "." + std::to_string(noise);
}

std::pair<ClusterStatus, SeatClaim> ClusterDirectory::Claimed(const std::optional<RedisValue>& reply,
                                                              const std::string& token) {
  if (!reply || reply->type != RedisValue::Type::List || reply->list.empty())
    return {ClusterStatus::Unavailable, {}};
  const std::string& verdict = reply->list[0].text;
  if (verdict == "full") return {ClusterStatus::Full, {}};
  if (verdict == "recovering") return {ClusterStatus::Recovering, {}};
  if (verdict != "ok" || reply->list.size() < 4) return {ClusterStatus::NoRoom, {}};
  return {ClusterStatus::Ok, SeatClaim{reply->list[1].text, reply->list[2].text, reply->list[3].text, token}};
}

std::pair<ClusterStatus, SeatClaim> ClusterDirectory::ClaimRandom() {
  const std::string token = NewToken();
  return Claimed(Script(kClaimRandom, {options_.prefix, token, std::to_string(options_.claimTtl.count())}),
                 token);
}

ClaimOrReservation ClusterDirectory::ClaimOrReserve(const SharedRoom& room) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string token = NewToken();
    auto args = RoomArgs(options_, room);
    args.push_back(token);
    args.push_back(std::to_string(options_.claimTtl.count()));
    args.push_back(epoch_);
    const auto reply = Script(kClaimOrReserve, std::move(args));
    if (!reply || reply->type != RedisValue::Type::List || reply->list.empty()) return {};
    const std::string& verdict = reply->list[0].text;
    if (verdict == "reserved" && reply->list.size() == 2) {
      SharedRoom reserved = room;
      reserved.created = reply->list[1].integer;
      own_[room.name] = reserved;
      toRemove_.erase(room.name);
      return {ClusterStatus::Ok, true, {}};
    }
    if (verdict == "taken") return {ClusterStatus::NameTaken, false, {}};
    if (verdict == "recovering") return {ClusterStatus::Recovering, false, {}};
    if (verdict == "stale") {
      if (!Heartbeat()) return {};
      continue;
    }
    auto [status, claim] = Claimed(reply, token);
    return {status == ClusterStatus::Ok ? status : ClusterStatus::Unavailable, false, std::move(claim)};
  }
  return {ClusterStatus::Recovering, false, {}};
}

std::pair<ClusterStatus, SeatClaim> ClusterDirectory::ClaimNamed(std::string_view name) {
  const std::string token = NewToken();
  return Claimed(Script(kClaimNamed, {options_.prefix, token, std::to_string(options_.claimTtl.count()),
                                      std::string(name)}),
                 token);
}

bool ClusterDirectory::Redeem(std::string_view room, std::string_view token) {
  return IsOne(Script(kRedeem, {options_.prefix, std::string(room), std::string(token)}));
}

bool ClusterDirectory::Release(std::string_view room, std::string_view token) {
  return IsOne(Script(kRelease, {options_.prefix, std::string(room), std::string(token)}));
}

void ClusterDirectory::Leave(const std::vector<std::string>& ownRooms) {
  own_.clear();
  std::vector<std::vector<std::string>> commands;
  for (const std::string& name : ownRooms)
    commands.push_back(EvalCommand(kRemoveRoom, {options_.prefix, name, options_.nodeId}, /*withText=*/true));
  commands.push_back({"DEL", options_.prefix + "node:" + options_.nodeId});
  commands.push_back({"SREM", options_.prefix + "nodes", options_.nodeId});
  available_ = link_.Pipeline(commands).has_value();
}

std::optional<SharedRoom> ClusterDirectory::Lookup(std::string_view name, std::string* node) {
  auto reply = link_.Run(
      {"HMGET", options_.prefix + "room:" + std::string(name), "node", "open", "visible", "players", "max"});
  available_ = reply.has_value();
  if (!reply || reply->type != RedisValue::Type::List || reply->list.size() != 5 || reply->list[0].IsNil())
    return std::nullopt;
  auto alive = link_.Run({"EXISTS", options_.prefix + "node:" + reply->list[0].text});
  if (!alive || alive->integer != 1) return std::nullopt;  // its node is gone: so is the room
  const auto& f = reply->list;
  if (node) *node = f[0].text;
  SharedRoom room;
  room.name = std::string(name);
  room.open = f[1].text == "1";
  room.visible = f[2].text == "1";
  room.players = std::atoi(f[3].text.c_str());
  room.maxPlayers = std::atoi(f[4].text.c_str());
  return room;
}

std::vector<std::string> ClusterDirectory::LiveNodes() {
  std::vector<std::string> live;
  auto members = link_.Run({"SMEMBERS", options_.prefix + "nodes"});
  available_ = members.has_value();
  if (!members || members->type != RedisValue::Type::List) return live;
  for (const RedisValue& member : members->list) {
    auto exists = link_.Run({"EXISTS", options_.prefix + "node:" + member.text});
    if (exists && exists->integer == 1)
      live.push_back(member.text);
    else if (exists)
      link_.Run({"SREM", options_.prefix + "nodes", member.text});  // expired: forget it
  }
  return live;
}

}  // namespace rooms::cluster
