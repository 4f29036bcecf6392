// Checks that a shipped level is playable, beyond what the parser refuses: a size line, every row,
// an open cell, a sensible colour count, star thresholds, and goals that fit the level's mode.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_definition.h"
#include "level/level_file.h"
#include "level/target_list.h"

// The number of piece colours that have pictures.
inline constexpr int kPieceColours = 6;

// Answers whether a picture of the given name exists.
using PictureExists = std::function<bool(std::string_view)>;

// Every problem found, each a short sentence; empty when the level is fine.
std::vector<std::string> CheckLevel(const LevelDefinition& def, const LevelParseResult& parse,
                                    const std::vector<TargetRecord>& targets,
                                    const PictureExists& pictureExists);

// True when the layout has at least one cell a piece can stand in.
bool HasOpenCell(const LevelDefinition& def);
