// prismdrop-level: parses level files and prints one JSON line per file; --all also checks every
// shipped level in the game's data (a folder or an archive) against its target list. Exit status 1
// when any file fails.
//
//   prismdrop-level FILE...
//   prismdrop-level --all [--assets DIR]
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/command_flags.h"
#include "engine/core/resources.h"
#include "level/level_checks.h"
#include "level/level_file.h"
#include "level/level_report.h"
#include "level/target_list.h"

namespace prismdrop {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Print(const std::string& line) {
  std::cout << line << '\n';
}

// Parses one level's text (nullopt: it could not be read) into a fresh level engine's values.
// Returns true when it parsed.
bool ParseOne(const std::optional<std::string>& text, LevelDefinition& def,
              LevelParseResult& result) {
  if (!text) {
    result.ok = false;
    result.line = 0;
    result.error = "cannot read the file";
    return false;
  }
  result = ParseLevelText(*text, def);
  return result.ok;
}

int CheckFiles(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& file : files) {
    LevelDefinition def;
    LevelParseResult result;
    if (ParseOne(ReadFile(file), def, result)) {  // a developer's file, named on the command line
      Print(LevelReportLine(file, def));
    } else {
      Print(LevelErrorLine(file, result.line, result.error));
      status = 1;
    }
  }
  return status;
}

bool PictureExists(std::string_view name) {
  // A plain relative path inside the sprite folder.
  const std::string path = "sprites/" + std::string(name);
  return engine::Resources::IsSafePath(path) && engine::Resources::Resolve(path, {".svg", ".png"});
}

int CheckAll() {
  const LevelFolder folder = ListLevelFiles(engine::Resources::List("Levels"));
  if (folder.numbers.empty() && folder.badNames.empty()) {
    std::cerr << "prismdrop-level: no level files in " << engine::Resources::Describe("Levels")
              << '\n';
    return 1;
  }
  int status = 0;
  for (const std::string& bad : folder.badNames) {
    Print(LevelErrorLine(engine::Resources::Describe("Levels/" + bad), 0,
                         "the name is too large for a level number"));
    status = 1;
  }
  for (int n : folder.numbers) {
    const std::string levelName = "Levels/" + std::to_string(n) + ".txt";
    const fs::path file = engine::Resources::Describe(levelName);
    LevelDefinition def;
    def.currentLevel = n;
    LevelParseResult parse;
    if (!ParseOne(engine::Resources::LoadText(levelName), def, parse)) {
      Print(LevelErrorLine(file.string(), parse.line, parse.error));
      status = 1;
      continue;
    }
    const std::string targetsName = "Targets/Level" + std::to_string(n) + ".json";
    const fs::path targetsFile = engine::Resources::Describe(targetsName);
    const auto targetsText = engine::Resources::LoadText(targetsName);
    if (!targetsText) {
      Print(LevelErrorLine(file.string(), 0, "no target list " + targetsFile.string()));
      status = 1;
      continue;
    }
    const TargetListResult targets = ParseTargetList(*targetsText);
    if (!targets.ok) {
      Print(LevelErrorLine(file.string(), 0, targetsFile.string() + ": " + targets.error));
      status = 1;
      continue;
    }
    const auto problems = CheckLevel(def, parse, targets.targets, PictureExists);
    if (!problems.empty()) {
      Print(LevelErrorLine(file.string(), 0, JoinProblems(problems)));
      status = 1;
      continue;
    }
    Print(LevelReportLine(file.string(), def));
  }
  return status;
}

int Usage() {
  std::cerr << "usage: prismdrop-level FILE...\n       prismdrop-level --all [--assets DIR]\n";
  return 2;
}

}  // namespace

}  // namespace prismdrop

using namespace prismdrop;

int main(int argc, char** argv) {
  std::vector<std::string> files;
  bool all = false;
  engine::CommandFlags flags(argc, argv);
  std::string text;
  while (flags.More()) {
    if (flags.Switch("--all")) {
      all = true;
    } else if (flags.Text("--assets", text)) {
      engine::Resources::SetRoot(text);  // a folder or an archive
    } else if (!flags.Switch("-h") && flags.Plain(text)) {
      files.push_back(text);
    } else {
      return Usage();
    }
  }
  if (all) return CheckAll() | (files.empty() ? 0 : CheckFiles(files));
  if (files.empty()) return Usage();
  return CheckFiles(files);
}
