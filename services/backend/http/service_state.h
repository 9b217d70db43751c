// What every request handler shares. Reads go through a connection of the worker's own (so readers
// never wait for each other or for the writer: the file is in WAL mode); writes go to the one writer
// connection, which groups them into shared commits. No lock is held while a handler waits.
#pragma once

#include "services/backend/auth/replay_guard.h"
#include "services/backend/leaderboards/score_bound.h"
#include "services/backend/media/picture_cache.h"
#include "services/backend/money.h"
#include "services/backend/storage/sqlite.h"
#include "services/backend/storage/write_queue.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace backend::http {

struct ServiceSettings {
  std::filesystem::path db_file;
  std::string signing_key;
  // Largest positive coin amount one signed join may book, in hundredths.
  Cents max_join_credit = 1000 * 100;
  // How long a write waits for a lock another process holds before it is answered 503.
  std::chrono::milliseconds busy_timeout{250};
  // Highest value a leaderboard takes (see leaderboards/score_bound.h).
  std::int64_t max_score = leaderboards::DefaultMaxScore();
  // A reported score waits for its replay's check before it goes on the board (false: it goes on
  // at once, for local play without a verifier).
  bool verify_scores = true;
};

class ServiceState {
 public:
  // The file must exist with its schema (see storage::OpenBackendDatabase).
  explicit ServiceState(ServiceSettings settings);
  ServiceState(const ServiceState&) = delete;
  ServiceState& operator=(const ServiceState&) = delete;

  // work(Database&) on this thread's read connection.
  template <class Work>
  decltype(auto) Read(Work&& work) {
    storage::Database& db = Reader();
    storage::ReadSnapshot snapshot(db);
    return std::forward<Work>(work)(db);
  }
  // work(Database&) on the writer, answered once its commit is durable (see storage::WriteQueue).
  template <class Work>
  auto Write(Work&& work) {
    return writer_.Run(std::forward<Work>(work));
  }

  std::string_view SigningKey() const { return settings_.signing_key; }
  // The raw bytes that sign bearer tokens; fixed for the life of the file.
  const std::string& TokenSecret() const { return token_secret_; }
  Cents MaxJoinCredit() const { return settings_.max_join_credit; }
  std::int64_t MaxScore() const { return settings_.max_score; }
  bool VerifyScores() const { return settings_.verify_scores; }
  // "http://host:port" that picture addresses start with: --public-url, or the bound address.
  const std::string& PublicBase() const { return public_base_; }
  void SetPublicBase(std::string base) { public_base_ = std::move(base); }

  auth::ReplayGuard& Replays() { return replays_; }
  media::PictureCache& Pictures() { return pictures_; }

 private:
  storage::Database& Reader();

  const ServiceSettings settings_;
  const std::uint64_t serial_;
  std::string token_secret_;
  std::string public_base_;
  storage::WriteQueue writer_;
  auth::ReplayGuard replays_;
  media::PictureCache pictures_;
};

}  // namespace backend::http
