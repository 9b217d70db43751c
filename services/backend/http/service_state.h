// What every request handler shares. Reads go through a read connection of the service's own,
// borrowed for the length of the read (storage/reader_pool.h); writes go to the writers
// (storage/write_queue.h): on an SQLite file one connection that groups them into shared commits, on
// a database server a pool of connections. A handler that writes returns at once and its answer goes
// out once the commit is durable, so a write waiting for the disk holds no thread. No lock is held
// while a handler waits.
#pragma once

#include "services/backend/auth/replay_guard.h"
#include "services/backend/http/failure_answer.h"
#include "services/backend/http/message.h"
#include "services/backend/leaderboards/score_bound.h"
#include "services/backend/media/picture_cache.h"
#include "services/backend/money.h"
#include "services/backend/storage/database.h"
#include "services/backend/storage/database_location.h"
#include "services/backend/storage/reader_pool.h"
#include "services/backend/storage/write_queue.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace backend::http {

struct ServiceSettings {
  storage::DatabaseLocation db;
  // Connections of a database server: writers, each running one write at a time, and readers.
  // An SQLite file has one writer (its file lock admits no more) and a reader per concurrent read.
  int db_writers = 8;
  int db_readers = 8;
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

// A write's outcome as its answer sees it: get() gives the result, or rethrows why the write or its
// commit failed (answered 503 or 500 unless the answer catches it).
template <class Result>
class Written {
 public:
  Result& get() {
    if (failure_) std::rethrow_exception(failure_);
    return *value_;
  }

 protected:
  std::optional<Result> value_;
  std::exception_ptr failure_;
};

class ServiceState {
 public:
  // The database must exist with its schema (see storage::OpenBackendDatabase).
  explicit ServiceState(ServiceSettings settings);
  // Finishes the writes queued so far.
  ~ServiceState();
  ServiceState(const ServiceState&) = delete;
  ServiceState& operator=(const ServiceState&) = delete;

  // work(Database&) on a read connection, inside one read snapshot.
  template <class Work>
  decltype(auto) Read(Work&& work) {
    auto lease = readers_.Take();
    storage::ReadSnapshot snapshot(*lease);
    return std::forward<Work>(work)(*lease);
  }

  // Queues work(Database&) -> R for the writer's next group commit and returns at once; the request
  // is answered later. Once the commit is durable (or failed), answer(Written<R>&, Response&) fills
  // the answer on the writer's thread, so it must be quick (bookkeeping others wait for belongs
  // here: it is done before the next group starts); a failure it does not catch is answered 503
  // (busy) or 500. The answer then goes out from the connection's own thread. work and answer must
  // own what they use: the handler's locals are gone by then (the request stays).
  template <class Work, class Answer>
  void Write(const Request& request, Response& response, Work work, Answer answer) {
    using Result = std::invoke_result_t<Work&, storage::Database&>;
    static_assert(!std::is_void_v<Result>, "a write gives its answer something to go by");
    struct Pending : Written<Result> {
      Pending(LaterAnswer later, Answer answer, const Request& request)
          : later(std::move(later)), answer(std::move(answer)), request(request) {}
      LaterAnswer later;
      Answer answer;
      const Request& request;
      void Store(storage::Database& db, Work& work) { this->value_.emplace(work(db)); }
      void Settle(std::exception_ptr failure) {
        this->failure_ = failure;
        if (failure) this->value_.reset();
      }
    };
    auto pending = std::make_shared<Pending>(response.AnswerLater(), std::move(answer), request);
    writer_.Submit(
        [pending, work = std::move(work)](storage::Database& db) mutable { pending->Store(db, work); },
        [pending](std::exception_ptr failure) {
          pending->Settle(failure);
          Response prepared;
          try {
            pending->answer(*pending, prepared);
          } catch (...) {
            AnswerFailure(pending->request, prepared, std::current_exception());
          }
          auto later = std::move(pending->later);
          later.Send([prepared = std::move(prepared)](Response& answered) mutable {
            answered.TakeAnswer(prepared);
          });
        });
  }

  // The write on the calling thread, waiting for its commit: for callers outside the request path.
  // A handler uses the form above, which holds no thread while the disk syncs.
  template <class Work>
  auto WriteAndWait(Work&& work) {
    return writer_.Run(std::forward<Work>(work));
  }

  // Returns once every write queued so far has been answered (handed to its connection).
  void FinishWrites() { writer_.Drain(); }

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
  const ServiceSettings settings_;
  storage::ReaderPool readers_;
  std::string token_secret_;
  std::string public_base_;
  auth::ReplayGuard replays_;
  media::PictureCache pictures_;
  storage::WriteQueue writer_;  // last: it finishes its writes before the rest goes
};

}  // namespace backend::http
