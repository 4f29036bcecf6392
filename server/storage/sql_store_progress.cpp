// The SqlStore's stage results and ranking. The star total lives on the user row with the time
// it last rose; rank_buckets (players per total) and rank_blocks (players per block of totals)
// are kept in step so that a player's rank needs no scan of everyone ranked above.
#include <algorithm>

#include "server/storage/sql_statements.h"
#include "server/storage/sql_store.h"
#include "server/storage/sql_store_rows.h"

namespace prismdrop::server {
namespace {

// Star totals per rank block. A rank sums at most (highest total / 64) blocks and 63 buckets.
constexpr std::int64_t kTotalsPerBlock = 64;

std::int64_t BlockOf(std::int64_t star_total) {
  return star_total / kTotalsPerBlock;
}

// Moves one player from total `from` to total `to` (from < to; 0 means unranked). Rows are
// touched buckets first, then blocks, each in ascending order, so that concurrent moves never
// wait on each other in a cycle.
void MoveRankCounts(SqlConnection& c, std::int64_t from, std::int64_t to) {
  if (from > 0) c.Run(sql::kAddToBucket, {from, std::int64_t{-1}});
  if (to > 0) c.Run(sql::kAddToBucket, {to, std::int64_t{1}});
  const bool same_block = from > 0 && to > 0 && BlockOf(from) == BlockOf(to);
  if (same_block) return;
  if (from > 0) c.Run(sql::kAddToBlock, {BlockOf(from), std::int64_t{-1}});
  if (to > 0) c.Run(sql::kAddToBlock, {BlockOf(to), std::int64_t{1}});
}

}  // namespace

StageOutcome SqlStore::RecordStageResult(UserId user, std::uint32_t stage, std::uint32_t score,
                                         std::uint32_t stars, UnixMicros now, ChangeId change) {
  return Transact(TxMode::kWrite, "RecordStageResult", [&](SqlConnection& c) {
    StageOutcome outcome;
    outcome.progress = LockUser(c, user).progress;
    const auto existing = c.Run(sql::kSelectStage, {user, std::int64_t{stage}});
    const std::uint32_t old_score = existing.empty() ? 0 : Counter32(existing, 0, 0);
    const std::uint32_t old_stars = existing.empty() ? 0 : Counter32(existing, 0, 1);
    if (AppliedBefore(c, user, change)) {
      outcome.best = StageRecord{stage, old_score, old_stars};
      outcome.repeated = true;
      return outcome;
    }
    KeepChange(c, user, change, now);
    outcome.best = StageRecord{stage, std::max(old_score, score), std::max(old_stars, stars)};
    outcome.improved = existing.empty() || outcome.best.best_score != old_score ||
                       outcome.best.best_stars != old_stars;
    if (!outcome.improved) return outcome;

    c.Run(sql::kUpsertStage, {user, std::int64_t{stage}, std::int64_t{outcome.best.best_score},
                              std::int64_t{outcome.best.best_stars}});
    if (outcome.best.best_stars == old_stars) return outcome;

    Progress& progress = outcome.progress;
    const std::int64_t old_total = progress.star_total;
    const std::int64_t new_total = old_total + outcome.best.best_stars - old_stars;
    if (new_total > std::int64_t{0xFFFFFFFF}) throw StoreError("star total past 2^32-1");
    progress.star_total = static_cast<std::uint32_t>(new_total);
    if (old_stars == 0) ++progress.stages_cleared;
    progress.star_total_at = now;
    c.Run(sql::kUpdateProgress, {user, new_total, std::int64_t{progress.stages_cleared}, now});
    MoveRankCounts(c, old_total, new_total);
    return outcome;
  });
}

std::vector<StageRecord> SqlStore::ListStages(UserId user) {
  return Transact(TxMode::kSingleRead, "ListStages", [&](SqlConnection& c) {
    const auto rows = c.Run(sql::kListStages, {user});
    std::vector<StageRecord> stages;
    stages.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      stages.push_back({Counter32(rows, r, 0), Counter32(rows, r, 1), Counter32(rows, r, 2)});
    }
    return stages;
  });
}

Progress SqlStore::GetProgress(UserId user) {
  return Transact(TxMode::kSingleRead, "GetProgress",
                  [&](SqlConnection& c) { return ReadUser(c, user).progress; });
}

Ranking SqlStore::GetRanking(UserId viewer, std::uint32_t count) {
  return Transact(TxMode::kRead, "GetRanking", [&](SqlConnection& c) {
    Ranking ranking;
    const auto top = c.Run(sql::kTopRanked, {std::int64_t{count}});
    for (std::size_t r = 0; r < top.size(); ++r) {
      ranking.top.push_back(RankEntry{top.Int(r, 0), top.Text(r, 1), Counter32(top, r, 2),
                                      static_cast<std::uint32_t>(r)});
    }
    const auto own = c.Run(sql::kViewerRank, {viewer, kTotalsPerBlock});
    if (own.empty()) throw StoreError("unknown user " + std::to_string(viewer));
    ranking.ranked_players = static_cast<std::uint64_t>(own.Int(0, 2));
    const std::uint32_t total = Counter32(own, 0, 0);
    if (total > 0) {
      ranking.own = RankEntry{viewer, own.Text(0, 1), total, Counter32(own, 0, 3)};
    }
    return ranking;
  });
}

}  // namespace prismdrop::server
