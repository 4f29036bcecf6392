// Level generation: symmetric boards, obstacle patterns, goals, and the bot-driven tuning of the
// limit and the star scores.
#include "tools/prismdrop-levelgen/levelgen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "engine/core/whole_number.h"
#include "tools/prismdrop-sim/autoplay.h"
#include "tools/prismdrop-sim/sim_session.h"

namespace prismdrop {

namespace levelgen {

namespace {

// ---- request ----

const std::map<std::string, Target> kGoals = {{"score", Target::SCORE},
                                              {"collect", Target::COLLECT},
                                              {"ingredient", Target::INGREDIENT},
                                              {"blocks", Target::BLOCKS}};
const std::map<std::string, Obstacle> kObstacles = {{"wire", Obstacle::Wire},
                                                    {"solid", Obstacle::Solid},
                                                    {"indestructible", Obstacle::Indestructible},
                                                    {"thriving", Obstacle::Thriving}};
std::string ObstacleName(Obstacle o) {
  for (const auto& [name, obstacle] : kObstacles)
    if (obstacle == o) return name;
  return "?";
}
const std::map<std::string, Shape> kShapes = {{"full", Shape::Full},
                                              {"diamond", Shape::Diamond},
                                              {"cross", Shape::Cross},
                                              {"corners", Shape::Corners},
                                              {"ring", Shape::Ring}};

std::optional<int> WholeInRange(const std::string& text, int lo, int hi) {
  const auto n = engine::ParseWholeNumber<int>(text);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return n;
}

// A fraction "0.7" or a percentage "70%", from 0 to 1.
std::optional<double> Fraction(std::string text) {
  const bool percent = !text.empty() && text.back() == '%';
  if (percent) text.pop_back();
  std::istringstream in(text);
  double v = 0;
  if (!(in >> v) || !in.eof()) return std::nullopt;
  if (percent) v /= 100;
  if (v < 0 || v > 1) return std::nullopt;
  return v;
}

template <class T>
std::optional<T> Named(const std::map<std::string, T>& names, const std::string& word) {
  const auto it = names.find(word);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

// One `key value...` line into the request; an error text when it does not read.
std::string ReadLine(const std::string& key, std::istringstream& words, Request& r) {
  std::vector<std::string> v;
  for (std::string w; words >> w;) v.push_back(w);
  const std::string one = v.size() == 1 ? v[0] : "";
  if (key == "obstacles") {
    r.obstacles.clear();
    for (const std::string& w : v) {
      if (w == "none" && v.size() == 1) return "";
      const auto o = Named(kObstacles, w);
      if (!o) return "\"" + w + "\" is not wire, solid, indestructible, thriving or none";
      r.obstacles.push_back(*o);
    }
    return v.empty() ? "obstacles needs a list (or none)" : "";
  }
  if (key == "goal") {
    const auto g = Named(kGoals, one);
    if (g) r.goal = *g;
    return g ? "" : "goal is score, collect, ingredient or blocks";
  }
  if (key == "shape") {
    const auto s = Named(kShapes, one);
    if (s) r.shape = *s;
    return s ? "" : "shape is full, diamond, cross, corners or ring";
  }
  if (key == "size") {
    const auto x = one.find('x');
    const auto c = x == std::string::npos ? std::nullopt : WholeInRange(one.substr(0, x), 5, 11);
    const auto w = x == std::string::npos ? std::nullopt : WholeInRange(one.substr(x + 1), 5, 11);
    if (c && w) r.cols = *c, r.rows = *w;
    return c && w ? "" : "size is COLSxROWS, each 5 to 11";
  }
  if (key == "colours") {
    const auto n = WholeInRange(one, 3, 6);
    if (n) r.colours = *n;
    return n ? "" : "colours is 3 to 6";
  }
  if (key == "limit") {
    if (one == "moves" || one == "seconds") r.timed = one == "seconds";
    return one == "moves" || one == "seconds" ? "" : "limit is moves or seconds";
  }
  if (key == "winrate" || key == "tolerance") {
    const auto f = Fraction(one);
    if (f) (key == "winrate" ? r.winRate : r.tolerance) = *f;
    return f ? "" : key + " is a fraction (0.7) or a percentage (70%)";
  }
  if (key == "seed") {
    const auto n = engine::ParseWholeNumber<uint64_t>(one);
    if (n) r.seed = *n;
    return n ? "" : "seed is a whole number";
  }
  if (key == "runs") {
    const auto n = WholeInRange(one, 1, 5000);
    if (n) r.runs = *n;
    return n ? "" : "runs is 1 to 5000";
  }
  return "unknown key \"" + key + "\"";
}

// ---- layout ----

struct Cell {
  int floor = 1;     // 0 hole, 1 ordinary, 2 block, 5 double block
  int obstacle = 0;  // 0 none, 3 wire, 4 solid, 6 indestructible, 7 thriving
};
using Grid = std::vector<std::vector<Cell>>;  // [row][col]

int ObstacleCode(Obstacle o) {
  switch (o) {
    case Obstacle::Wire:
      return 3;
    case Obstacle::Solid:
      return 4;
    case Obstacle::Indestructible:
      return 6;
    case Obstacle::Thriving:
      return 7;
  }
  return 0;
}

// The board is mirrored left-right and top-bottom: every decision is made on the folded
// coordinates (distance from the nearest left/right edge, from the nearest top/bottom edge).
struct Folded {
  int c, r, halfC, halfR;  // folded position and the largest folded value on each axis
};
Folded Fold(const Request& q, int col, int row) {
  return {std::min(col, q.cols - 1 - col), std::min(row, q.rows - 1 - row), (q.cols - 1) / 2,
          (q.rows - 1) / 2};
}

bool InShape(const Request& q, const Folded& f, int cut) {
  switch (q.shape) {
    case Shape::Full:
      return true;
    case Shape::Diamond:
      return f.c + f.r >= std::min(f.halfC, f.halfR) - 1 + cut % 2;
    case Shape::Cross:
      return f.c >= 2 + cut % 2 || f.r >= 2 + cut % 2;
    case Shape::Corners:
      return f.c + f.r >= 1 + cut % 2;
    case Shape::Ring: {
      // A hole of 3 or 5 cells across in the middle, as large as leaves a ring 3 cells wide.
      const int reach = std::max(0, std::min(1 + cut % 2, std::min(f.halfC, f.halfR) - 3));
      return f.c < f.halfC - reach || f.r < f.halfR - reach;
    }
  }
  return true;
}

// Obstacle patterns on the folded board; `k` moves a pattern in from the edge.
bool InPattern(int pattern, const Folded& f, int k) {
  switch (pattern % 5) {
    case 0:  // a band across the board
      return f.r == 1 + k % 2;
    case 1:  // the diagonals
      return f.c == f.r;
    case 2:  // the middle
      return f.c >= f.halfC - 1 && f.r >= f.halfR - 1;
    case 3:  // pillars in the columns
      return f.c == 1 + k % 2 && f.r % 2 == 0;
    default:  // the corners
      return f.c <= 1 && f.r <= 1;
  }
}

Grid Layout(const Request& q, std::mt19937_64& rng) {
  const int cut = static_cast<int>(rng() % 4);
  Grid g(static_cast<std::size_t>(q.rows), std::vector<Cell>(static_cast<std::size_t>(q.cols)));
  // The goal's and each obstacle's pattern: different ones, picked by the seed.
  std::vector<int> patterns = {0, 1, 2, 3, 4};
  std::shuffle(patterns.begin(), patterns.end(), rng);
  const int k = static_cast<int>(rng() % 2);
  for (int row = 0; row < q.rows; ++row)
    for (int col = 0; col < q.cols; ++col) {
      Cell& cell = g[row][col];
      const Folded f = Fold(q, col, row);
      if (!InShape(q, f, cut)) {
        cell.floor = 0;
        continue;
      }
      if (q.goal == Target::BLOCKS && InPattern(patterns[0], f, k) | InPattern(patterns[1], f, k))
        cell.floor = InPattern(patterns[0], f, k) ? 5 : 2;
      for (std::size_t i = 0; i < q.obstacles.size(); ++i) {
        const Obstacle o = q.obstacles[i];
        // Solid and indestructible blocks stand on plain floor, out of the goal's blocks.
        const bool hard = o == Obstacle::Solid || o == Obstacle::Indestructible;
        if (cell.obstacle == 0 && (!hard || cell.floor == 1) &&
            InPattern(patterns[(i + 2) % patterns.size()], f, k))
          cell.obstacle = ObstacleCode(o);
      }
    }
  return g;
}

// The first obstacle asked for that found no cell in the layout (its pattern fell on cells taken
// by the goal's blocks or by other obstacles), or nothing when every one has a place.
std::optional<Obstacle> MissingObstacle(const Request& q, const Grid& g) {
  for (const Obstacle o : q.obstacles) {
    bool placed = false;
    for (const auto& row : g)
      for (const Cell& c : row) placed = placed || (c.floor != 0 && c.obstacle == ObstacleCode(o));
    if (!placed) return o;
  }
  return std::nullopt;
}

int Cells(const Grid& g) {
  int n = 0;
  for (const auto& row : g)
    for (const Cell& c : row) n += c.floor != 0 ? 1 : 0;
  return n;
}

// ---- goals and the level text ----

struct Draft {
  Grid grid;
  std::vector<TargetRecord> goals;
  std::array<int, 2> counts{0, 0}, items{0, 0};
  int goalCount = 0;  // how many of `counts`/`items` the file names
  int limit = 0;
  std::array<int, 3> stars{0, 0, 0};
};

TargetRecord Goal(Target type, int count, int which) {
  return sim::GoalRecord(sim::GoalSpec{type, count, which});
}

void MakeGoals(const Request& q, std::mt19937_64& rng, Draft& d) {
  const int cells = Cells(d.grid);
  if (q.goal == Target::COLLECT) {
    const int first = static_cast<int>(rng() % static_cast<uint64_t>(q.colours));
    const int second =
        (first + 1 + static_cast<int>(rng() % static_cast<uint64_t>(q.colours - 1))) % q.colours;
    const int count = std::max(5, cells / 4 / 5 * 5);
    d.goalCount = 2;
    d.counts = {count, count};
    d.items = {first + 1, second + 1};
    d.goals = {Goal(Target::COLLECT, count, first), Goal(Target::COLLECT, count, second)};
  } else if (q.goal == Target::INGREDIENT) {
    const bool both = rng() % 2 == 0;
    d.goalCount = both ? 2 : 1;
    d.counts = {both ? 1 : 2, 1};
    d.items = {1, 2};
    d.goals = {Goal(Target::INGREDIENT, d.counts[0], 1)};
    if (both) d.goals.push_back(Goal(Target::INGREDIENT, 1, 2));
  } else if (q.goal == Target::BLOCKS) {
    int layers = 0;
    for (const auto& row : d.grid)
      for (const Cell& c : row) layers += c.floor == 2 ? 1 : c.floor == 5 ? 2 : 0;
    d.goals = {Goal(Target::BLOCKS, layers, 0)};
  } else {
    // Thirty points a cell: high enough that the limit, not the goal, sets how hard it is.
    d.goals = {Goal(Target::SCORE, cells * 30 / 100 * 100, 0)};
  }
}

std::string LevelText(const Request& q, const Draft& d) {
  std::ostringstream out;
  out << "MODE " << static_cast<int>(q.goal) << "\nSIZE " << q.cols << "/" << q.rows << "\nLIMIT "
      << (q.timed ? 1 : 0) << "/" << d.limit << "\nCOLOR LIMIT " << q.colours << "\nSTARS "
      << d.stars[0] << "/" << d.stars[1] << "/" << d.stars[2] << "\n";
  if (d.goalCount > 0) {
    out << "COLLECT COUNT " << d.counts[0];
    if (d.goalCount == 2) out << "/" << d.counts[1];
    out << "\nCOLLECT ITEMS " << d.items[0];
    if (d.goalCount == 2) out << "/" << d.items[1];
    out << "\n";
  }
  for (const auto& row : d.grid) {
    for (std::size_t c = 0; c < row.size(); ++c)
      out << (c ? " " : "") << row[c].floor << (row[c].floor == 0 ? 0 : row[c].obstacle);
    out << "\n";
  }
  return out.str();
}

// ---- tuning ----

struct Trial {
  double winRate = 0;
  std::vector<int> winningScores;
  std::string refused;  // the level check's reason, when it refused the level
};

// Plays the draft `runs` times in the fast mode, run i seeded with i + 1.
Trial Play(const Request& q, const Draft& d) {
  Trial t;
  const std::string text = LevelText(q, d);
  int wins = 0;
  for (int i = 0; i < q.runs; ++i) {
    sim::Session session(sim::kFastFrame);
    std::string error;
    if (!session.LoadLevelText(text, d.goals, static_cast<uint64_t>(i) + 1, error)) {
      t.refused = error;
      return t;
    }
    const sim::RunResult r = sim::PlayRun(session);
    if (r.won) {
      ++wins;
      t.winningScores.push_back(r.score);
    }
  }
  t.winRate = static_cast<double>(wins) / q.runs;
  return t;
}

// Star scores from the bot's winning scores: the first at the lowest winning score (so every
// bot win earns it), the others at the middle and the top fifth of the wins.
std::array<int, 3> StarsFrom(std::vector<int> scores, int scoreGoal) {
  std::sort(scores.begin(), scores.end());
  const auto at = [&](double p) {
    return scores.empty() ? 0 : scores[static_cast<std::size_t>(p * (scores.size() - 1))];
  };
  const int first = scoreGoal > 0 ? scoreGoal : std::max(10, at(0) / 10 * 10);
  const int second = std::max(first + 10, at(0.5) / 10 * 10);
  const int third = std::max(second + 10, at(0.8) / 10 * 10);
  return {first, second, third};
}

}  // namespace

std::optional<Request> ParseRequest(const std::string& text, std::string& error) {
  Request r;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    const std::string problem = ReadLine(key, words, r);
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      return std::nullopt;
    }
  }
  return r;
}

std::optional<Level> Generate(const Request& q, uint64_t seed, std::string& log,
                              std::string& error) {
  std::mt19937_64 rng(seed);
  constexpr int kLayouts = 8;
  const int lowest = q.timed ? 20 : 5, highest = q.timed ? 300 : 99;
  for (int attempt = 1; attempt <= kLayouts; ++attempt) {
    Draft d;
    d.grid = Layout(q, rng);
    MakeGoals(q, rng, d);
    if (const auto missing = MissingObstacle(q, d.grid)) {
      log += "layout " + std::to_string(attempt) + ": no cell for " + ObstacleName(*missing) + "\n";
      continue;
    }
    const int scoreGoal = q.goal == Target::SCORE ? d.goals[0].targetCount : 0;
    d.stars = StarsFrom({}, scoreGoal);
    // The win rate grows with the limit: halve the range until it is near enough.
    int lo = lowest, hi = highest;
    std::optional<Trial> found;
    while (lo <= hi && !found) {
      d.limit = (lo + hi) / 2;
      const Trial t = Play(q, d);
      log +=
          "layout " + std::to_string(attempt) + " limit " + std::to_string(d.limit) + ": " +
          (t.refused.empty() ? "bot wins " + std::to_string(t.winRate) : "refused: " + t.refused) +
          "\n";
      if (!t.refused.empty()) break;
      if (std::abs(t.winRate - q.winRate) <= q.tolerance + 1e-9)
        found = t;
      else if (t.winRate < q.winRate)
        lo = d.limit + 1;
      else
        hi = d.limit - 1;
    }
    if (!found) continue;
    d.stars = StarsFrom(found->winningScores, scoreGoal);
    const Trial check = Play(q, d);  // the same seeds again, now with the final star scores
    if (!check.refused.empty()) {
      log += "layout " + std::to_string(attempt) + " stars: refused: " + check.refused + "\n";
      continue;
    }
    Level level{LevelText(q, d), d.goals, check.winRate, 0};
    for (int s : check.winningScores) level.starlessWins += s < d.stars[0] ? 1 : 0;
    log += "layout " + std::to_string(attempt) + " stars " + std::to_string(d.stars[0]) + "/" +
           std::to_string(d.stars[1]) + "/" + std::to_string(d.stars[2]) + ": bot wins " +
           std::to_string(check.winRate) + ", " + std::to_string(level.starlessWins) +
           " without a star\n";
    if (level.starlessWins == 0) return level;
  }
  error = "no layout of " + std::to_string(kLayouts) +
          " placed every obstacle and passed the level check with a limit near the win rate asked";
  return std::nullopt;
}

std::string TargetsJson(const std::vector<TargetRecord>& goals) {
  std::ostringstream out;
  out << "{\n  \"targets\": [\n";
  for (std::size_t i = 0; i < goals.size(); ++i) {
    const TargetRecord& g = goals[i];
    out << "    {\"type\": \"" << ToString(g.type) << "\", \"icon\": \"" << g.icon << "\"";
    if (g.type == Target::COLLECT) out << ", \"color\": " << g.color;
    out << ", \"targetCount\": " << g.targetCount << "}" << (i + 1 < goals.size() ? "," : "")
        << "\n";
  }
  out << "  ]\n}\n";
  return out.str();
}

}  // namespace levelgen

}  // namespace prismdrop
