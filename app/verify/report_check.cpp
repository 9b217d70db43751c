/*
 * Decides whether a reported score stands. The decoded replay passes a chain of tests, and the
 * first that fails returns its reason with verified still false. Comparing stored fields and
 * asking the queue come before playing the round again, so a report that fails earlier costs no
 * replay.
 */
#include "app/verify/report_check.h"

#include <fmt/format.h>

#include <span>

#include "game/round/replay_format.h"
#include "game/round/replay_player.h"

namespace verify {

ReportVerdict CheckReport(const ClaimedReport& report, ReportQueue& queue) {
  ReportVerdict verdict;
  std::string error;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(report.replay.data()),
                                       report.replay.size());
  const std::optional<game::Replay> replay = game::DecodeReplay(bytes, &error);
  if (!replay) {
    verdict.reason = "the replay cannot be read: " + error;
    return verdict;
  }
  // Set before the tests below, so their rejections carry the round too. Padding makes it 16
  // digits: seed 255 gives "00000000000000ff".
  verdict.round = fmt::format("{:016x}", replay->header.seed);
  if (replay->header.player != std::to_string(report.userId)) {
    verdict.reason = "the replay is another player's round";
    return verdict;
  }
  if (replay->result.end != game::RoundEnd::Over) {
    verdict.reason = "the replay's round was left before it ended";
    return verdict;
  }
  if (replay->result.score != report.value) {
    verdict.reason =
        fmt::format("the reported score {} is not the replay's score {}", report.value, replay->result.score);
    return verdict;
  }
  // The report's own id goes along so that it does not count against itself.
  if (queue.RoundCounted(report.board, verdict.round, report.id)) {
    verdict.reason = "the replay's round was already counted for another report";
    return verdict;
  }
  const game::ReplayVerdict played = game::CheckReplay(*replay);
  if (!played.Matches()) {
    verdict.reason = played.message;
    return verdict;
  }
  verdict.verified = true;
  return verdict;
}

}  // namespace verify
