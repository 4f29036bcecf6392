// Text form and storage of the level results waiting to be sent.
#include "session/pending_stage_results.h"

#include <algorithm>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/whole_number.h"

namespace prismdrop {

namespace {

bool ParseCount(std::string_view text, uint32_t* out) {
  const std::optional<uint32_t> count = engine::ParseWholeNumber<uint32_t>(text);
  if (count) *out = *count;
  return count.has_value();
}

bool ParseEntry(std::string_view entry, StageResult* out) {
  const size_t first = entry.find('/');
  const size_t second = first == std::string_view::npos ? first : entry.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  return ParseCount(entry.substr(0, first), &out->stage) &&
         ParseCount(entry.substr(first + 1, second - first - 1), &out->score) &&
         ParseCount(entry.substr(second + 1), &out->star);
}

}  // namespace

std::vector<StageResult> ParseStageResults(const std::string& text,
                                           std::vector<std::string>* errors) {
  std::vector<StageResult> results;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (entry.empty()) continue;
    StageResult result;
    if (ParseEntry(entry, &result)) {
      MergeStageResult(results, result);
    } else if (errors) {
      errors->push_back("entry \"" + std::string(entry) + "\" is not stage/score/stars");
    }
  }
  return results;
}

std::string FormatStageResults(const std::vector<StageResult>& results) {
  std::ostringstream out;
  for (size_t i = 0; i < results.size(); ++i) {
    if (i > 0) out << ';';
    out << results[i].stage << '/' << results[i].score << '/' << results[i].star;
  }
  return out.str();
}

void MergeStageResult(std::vector<StageResult>& results, const StageResult& result) {
  for (StageResult& kept : results) {
    if (kept.stage == result.stage) {
      kept.score = std::max(kept.score, result.score);
      kept.star = std::max(kept.star, result.star);
      return;
    }
  }
  results.push_back(result);
}

std::vector<StageResult> LoadPendingStageResults() {
  std::vector<std::string> errors;
  auto results = ParseStageResults(engine::Settings::GetString(kPendingStageResultsKey), &errors);
  for (const std::string& error : errors) {
    engine::LogWarning("Session: stored \"", kPendingStageResultsKey, "\": ", error, "; dropped");
  }
  return results;
}

void StorePendingStageResults(const std::vector<StageResult>& results) {
  if (results.empty()) {
    if (!engine::Settings::HasKey(kPendingStageResultsKey)) return;
    engine::Settings::DeleteKey(kPendingStageResultsKey);
  } else {
    engine::Settings::SetString(kPendingStageResultsKey, FormatStageResults(results));
  }
  engine::Settings::Save();
}

}  // namespace prismdrop
