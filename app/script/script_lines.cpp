// Reading player scripts: one command per line, `#` starts a comment.
#include "app/script/script_lines.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/core/whole_number.h"

namespace prismdrop::script {

namespace {

// The line without its comment: `#` starts one at the start of the line or after a space, so a
// value such as "Level#2" keeps its sign.
std::string WithoutComment(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
      return text.substr(0, i);
  }
  return text;
}

// Splits at any whitespace, so the \r that a CRLF script leaves at the end of a line never reaches
// a word.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Refuses text with anything after the number ("5s" stops std::stof after 1 of 2 characters), and
// also NaN and infinity, which fail the comparisons. The upper bound keeps frame counts inside an
// int: just under 1e6 s is about 60 million frames at 60 a second. CheckTap uses it for pixel
// coordinates too, so they share this range.
std::optional<float> Seconds(const std::string& text) {
  try {
    size_t used = 0;
    const float s = std::stof(text, &used);
    if (used == text.size() && s >= 0.f && s < 1e6f) return s;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The text after the first `skip` words of `text`, trimmed.
std::string RestAfterWords(const std::string& text, int skip) {
  // Cuts from the original text instead of joining the split words, so runs of spaces inside a
  // value survive. Each round steps over blanks and then over one word; when the text ends within
  // the skipped words there is no rest and the result is empty.
  size_t at = 0;
  for (int i = 0; i < skip; ++i) {
    at = text.find_first_not_of(" \t", at);
    at = text.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
  }
  const size_t begin = text.find_first_not_of(" \t", at);
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// `expect PATH VALUE` and `until PATH VALUE [SECONDS]`.
std::string ReadValueLine(const std::string& body, ScriptLine& line) {
  if (line.words.size() < 2) return line.verb + " needs a path and a value";
  try {
    if (line.words[0].empty() || line.words[0][0] != '/') throw std::invalid_argument("no /");
    nlohmann::json::json_pointer pointer(line.words[0]);
  } catch (const std::exception&) {
    return "\"" + line.words[0] + "\" is not a path (a JSON pointer such as /score)";
  }
  line.value = RestAfterWords(body, 2);
  if (line.verb == "until") {
    line.seconds = 30.f;
    // The last word is taken as the time only when a value stands before it: `until /score 5`
    // waits for 5 with the default 30 s. A longer text that ends in a number needs its own time
    // after it, since `until /message Level 41` means the value Level and 41 s.
    if (line.words.size() >= 3) {
      if (const auto s = Seconds(line.words.back())) {
        line.seconds = *s;
        // With `["MenuPlay"] 5` as the value, rfind cuts at the last 5 and leaves a trailing
        // space, which the next line trims to give `["MenuPlay"]`.
        line.value = line.value.substr(0, line.value.rfind(line.words.back()));
        line.value = line.value.substr(0, line.value.find_last_not_of(" \t") + 1);
      }
    }
  }
  return "";
}

std::string CheckSwap(ScriptLine& line) {
  if (line.words.size() != 3) return "swap needs ROW COL and a direction";
  const auto row = engine::ParseWholeNumber<int>(line.words[0]);
  const auto col = engine::ParseWholeNumber<int>(line.words[1]);
  if (!row || !col) return "swap needs whole numbers for ROW and COL";
  const std::string& dir = line.words[2];
  if (dir != "left" && dir != "right" && dir != "up" && dir != "down")
    return "\"" + dir + "\" is not left, right, up or down";
  // Only the row has a field; ScriptRunner::Swap reads the column and the direction from the words
  // again and relies on these checks having passed. Whether the cell exists is known only when the
  // line runs.
  line.count = *row;
  return "";
}

std::string CheckTap(ScriptLine& line) {
  // A single word is a NAME whatever it says, even cell or level.
  if (line.words.size() == 1) return "";
  if (line.words.size() == 3 && line.words[0] == "cell") {
    const auto row = engine::ParseWholeNumber<int>(line.words[1]);
    const auto col = engine::ParseWholeNumber<int>(line.words[2]);
    if (!row || !col) return "tap cell needs whole numbers for ROW and COL";
    line.count = *row;
    return "";
  }
  if (line.words.size() == 2 && line.words[0] == "level") {
    const auto n = engine::ParseWholeNumber<int>(line.words[1]);
    if (!n || *n < 1) return "tap level needs a level number of at least 1";
    line.count = *n;
    return "";
  }
  if (line.words.size() == 2) {
    const auto x = Seconds(line.words[0]);
    const auto y = Seconds(line.words[1]);
    if (x && y) return "";
  }
  return "tap needs a NAME, level N, cell ROW COL or the pixels X Y";
}

// Checks the arguments of `line`; an empty text when they are right.
std::string CheckArguments(const std::string& body, ScriptLine& line) {
  // Besides checking, stores the parsed numbers in `line`, so the runner can use count and seconds
  // directly. A verb accepted here needs its branch in ScriptRunner::RunVerb as well.
  const std::string& v = line.verb;
  const size_t n = line.words.size();
  if (v == "tap") return n == 0 ? "tap needs a NAME, level N, cell ROW COL or X Y" : CheckTap(line);
  if (v == "swap") return CheckSwap(line);
  if (v == "hold") {
    const auto s = n == 2 ? Seconds(line.words[1]) : std::nullopt;
    if (!s) return "hold needs a NAME and a number of seconds";
    line.seconds = *s;
    return "";
  }
  if (v == "key") {
    if (n != 1) return "key needs one key name";
    return IsKeyName(line.words[0]) ? "" : "\"" + line.words[0] + "\" is not a key the game reads";
  }
  if (v == "frames") {
    const auto count = n == 1 ? engine::ParseWholeNumber<int>(line.words[0]) : std::nullopt;
    if (!count || *count < 1) return "frames needs a whole number of at least 1";
    line.count = *count;
    return "";
  }
  if (v == "wait") {
    const auto s = n == 1 ? Seconds(line.words[0]) : std::nullopt;
    if (!s) return "wait needs a number of seconds";
    line.seconds = *s;
    return "";
  }
  if (v == "until" || v == "expect") return ReadValueLine(body, line);
  if (v == "server") {
    if (n == 1 && (line.words[0] == "stop" || line.words[0] == "start")) return "";
    return "server needs stop or start";
  }
  if (v == "screenshot") return n == 1 ? "" : "screenshot needs one FILE";
  if (v == "bot" || v == "print" || v == "record") return n == 0 ? "" : v + " takes no arguments";
  return "unknown command \"" + v + "\"";
}

}  // namespace

bool IsKeyName(const std::string& name) {
  // Must name the same keys as kNamed in KeyFor: a longer name missing there is read by its first
  // character, so an "f5" added only here would press the key for f.
  static const char* const kNames[] = {"back",      "escape", "space", "return", "enter",
                                       "backspace", "tab",    "left",  "right",  "up",
                                       "down",      "f1",     "f2",    "f3",     "f4"};
  for (const char* k : kNames)
    if (name == k) return true;
  if (name.size() == 1 &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
    return true;
  return false;
}

std::optional<ScriptLine> ParseScriptLine(const std::string& text, int number, std::string* error) {
  const std::string body = WithoutComment(text);
  std::vector<std::string> words = Words(body);
  // Nothing returned with `error` untouched marks a blank line, so callers pass an empty `error`
  // and test it afterwards.
  if (words.empty()) return std::nullopt;
  ScriptLine line;
  line.number = number;
  line.verb = words.front();
  line.words.assign(words.begin() + 1, words.end());
  const std::string problem = CheckArguments(body, line);
  if (!problem.empty()) {
    *error = "line " + std::to_string(number) + ": " + problem;
    return std::nullopt;
  }
  return line;
}

bool ParseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Counted before parsing, blank and comment lines included, so the number matches the script's
    // text.
    ++number;
    error->clear();
    auto line = ParseScriptLine(raw, number, error);
    if (!error->empty()) return false;
    // Appends without clearing, and on failure the lines before the malformed one stay in `lines`.
    if (line) lines->push_back(std::move(*line));
  }
  return true;
}

}  // namespace prismdrop::script
