// Text form and storage of the level results waiting to be sent.
#include "session/pending_stage_results.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/whole_number.h"
#include "net/server_api.h"
#include "session/stored_queue.h"

namespace prismdrop {

namespace {

// Turns the list of unsent level results into text and back, and merges results so that each stage
// has one entry. Loading passes the stored text to ParseStageResults, which checks each entry and
// folds the good ones together through MergeStageResult; storing writes out the whole list as one
// text. No copy is kept in memory here, so adding a result means loading the list, merging into it
// and storing it again.
template <class Number>
bool ParseCount(std::string_view text, Number* out) {
  const std::optional<Number> count = engine::ParseWholeNumber<Number>(text);
  if (count) *out = *count;
  return count.has_value();
}

// The entry's parts between '/': three, or four with the change id.
std::vector<std::string_view> Parts(std::string_view entry) {
  std::vector<std::string_view> parts;
  // Each pass cuts off the part before the next slash. Whatever is left is pushed after the loop
  // even when empty, so "5//3" gives three parts and an empty entry gives one. The views point
  // into the caller's text and must not outlive it.
  for (size_t slash = entry.find('/'); slash != std::string_view::npos; slash = entry.find('/')) {
    parts.push_back(entry.substr(0, slash));
    entry.remove_prefix(slash + 1);
  }
  parts.push_back(entry);
  return parts;
}

bool ParseEntry(std::string_view entry, StageResult* out) {
  const std::vector<std::string_view> parts = Parts(entry);
  if (parts.size() != 3 && parts.size() != 4) return false;
  // The checks stop at the first bad part, but numbers parsed before it are already in `out`, so
  // the caller must discard it on false. A written change id of 0 is refused because 0 means no
  // id.
  return ParseCount(parts[0], &out->stage) && ParseCount(parts[1], &out->score) &&
         ParseCount(parts[2], &out->star) &&
         (parts.size() == 3 || (ParseCount(parts[3], &out->changeId) && out->changeId != 0));
}

}  // namespace

std::vector<StageResult> ParseStageResults(const std::string& text,
                                           std::vector<std::string>* errors) {
  std::vector<StageResult> results;
  ReadEntries(text, "stage/score/stars", errors, [&](std::string_view entry) {
    StageResult result;
    if (!ParseEntry(entry, &result)) return false;
    // Merging instead of appending collapses repeated stages: "12/300/1;12/200/3" loads as the
    // single result 12/300/3.
    MergeStageResult(results, result);
    return true;
  });
  return results;
}

std::string FormatStageResults(const std::vector<StageResult>& results) {
  return FormatEntries(results, [](std::ostream& out, const StageResult& result) {
    out << result.stage << '/' << result.score << '/' << result.star;
    // A missing id has to be left out, since ParseEntry would reject the entry if it ended in
    // "/0".
    if (result.changeId != 0) out << '/' << result.changeId;
  });
}

void MergeStageResult(std::vector<StageResult>& results, const StageResult& result) {
  for (StageResult& kept : results) {
    if (kept.stage == result.stage) {
      // Nothing got better, so the entry keeps its old change id and is still the same change when
      // sent again.
      if (result.score <= kept.score && result.star <= kept.star) return;
      // Score and stars are raised separately: 900 points with 2 stars merged with 800 points and
      // 3 stars gives 900 and 3, under the new result's id.
      kept.score = std::max(kept.score, result.score);
      kept.star = std::max(kept.star, result.star);
      kept.changeId = result.changeId;
      return;
    }
  }
  results.push_back(result);
}

std::vector<StageResult> LoadPendingStageResults() {
  return LoadQueue(kPendingStageResultsKey, &ParseStageResults);
}

void StorePendingStageResults(const std::vector<StageResult>& results) {
  StoreQueueText(kPendingStageResultsKey, FormatStageResults(results));
}

}  // namespace prismdrop
