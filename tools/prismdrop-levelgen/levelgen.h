// The level generator: builds a level from a request (goal, obstacles, board, colours, the bot
// win rate wanted), plays it with the autoplay bot in the fast mode and tunes its limit and star
// scores until the bot wins as often as asked and every bot win earns a star.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/target_list.h"

namespace prismdrop {

namespace levelgen {

enum class Shape { Full, Diamond, Cross, Corners, Ring };
enum class Obstacle { Wire, Solid, Indestructible, Thriving };

struct Request {
  Target goal = Target::SCORE;
  std::vector<Obstacle> obstacles;
  int cols = 9, rows = 9;
  Shape shape = Shape::Full;
  int colours = 5;
  bool timed = false;  // seconds instead of moves
  double winRate = 0.7;
  double tolerance = 0.05;
  int runs = 40;
  uint64_t seed = 1;  // picks the layout and the goals; the same seed gives the same level
};

// Reads a request (`key value` lines, `#` comments); nothing with `error` naming the line.
std::optional<Request> ParseRequest(const std::string& text, std::string& error);

struct Level {
  std::string text;                 // the level file
  std::vector<TargetRecord> goals;  // its target list
  double winRate = 0;               // the bot's win rate over the request's runs
  int starlessWins = 0;
};

// Generates and tunes a level; the same request and seed give the same level. Every attempt
// (a layout the level check refused, a limit and the win rate it gave) is written to `log`.
// Nothing, with `error`, when no layout passed the check or no limit came near the win rate.
std::optional<Level> Generate(const Request& request, uint64_t seed, std::string& log,
                              std::string& error);

// The target list file of a level.
std::string TargetsJson(const std::vector<TargetRecord>& goals);

}  // namespace levelgen

}  // namespace prismdrop
