// Reads a level's target list from its JSON text.
#include "level/target_list.h"

#include <nlohmann/json.hpp>

namespace prismdrop {

namespace {

using nlohmann::json;

// Turns a level's JSON text into goal records or into one error message. ParseTargetList checks
// the outer object, then every goal field by field, and leaves through Fail at the first problem,
// so a failed result carries no partly read goals. Unknown fields are errors, while the colour and
// the counts may be left out and keep the record's 0.
TargetListResult Fail(std::string error) {
  TargetListResult r;
  r.ok = false;
  r.error = std::move(error);
  return r;
}

bool IsInt(const json& v) {
  // A number written with a fraction, even 5.0, is not an integer here.
  return v.is_number_integer() || v.is_number_unsigned();
}

}  // namespace

TargetListResult ParseTargetList(std::string_view jsonText) {
  // With exceptions off, malformed text comes back as a discarded value, which the next line
  // tests.
  const json doc = json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Fail("not valid JSON");
  if (!doc.is_object() || !doc.contains("targets") || !doc["targets"].is_array())
    return Fail("expected an object with a \"targets\" list");
  TargetListResult result;
  int n = 0;
  for (const json& goal : doc["targets"]) {
    const std::string where = "goal " + std::to_string(++n) + ": ";
    if (!goal.is_object()) return Fail(where + "is not an object");
    TargetRecord rec;
    for (const auto& [key, value] : goal.items()) {
      if (key == "type") {
        const auto t = value.is_string() ? TargetFromName(value.get<std::string>()) : std::nullopt;
        if (!t) return Fail(where + "\"type\" must be SCORE, COLLECT, INGREDIENT or BLOCKS");
        rec.type = *t;
      } else if (key == "icon") {
        if (!value.is_string() || value.get<std::string>().empty())
          return Fail(where + "\"icon\" must be a picture name");
        rec.icon = value.get<std::string>();
      } else if (key == "color" || key == "targetCount" || key == "countCollected") {
        // The type test comes first because get would throw on a string. The upper bound keeps the
        // value within int for the narrower read below.
        if (!IsInt(value) || value.get<long long>() < 0 || value.get<long long>() > 1'000'000'000)
          return Fail(where + "\"" + key + "\" must be a whole number from 0");
        // The conditional below picks the member itself, so one assignment serves all three
        // fields.
        const int v = value.get<int>();
        (key == "color"         ? rec.color
         : key == "targetCount" ? rec.targetCount
                                : rec.countCollected) = v;
      } else {
        return Fail(where + "unknown field \"" + key + "\"");
      }
    }
    // A missing type must be looked up by key, since the record's default SCORE would hide it; a
    // missing icon shows as an empty string.
    if (!goal.contains("type")) return Fail(where + "has no \"type\"");
    if (rec.icon.empty()) return Fail(where + "has no \"icon\"");
    result.targets.push_back(std::move(rec));
  }
  return result;
}

}  // namespace prismdrop
