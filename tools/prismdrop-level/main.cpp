// prismdrop-level: parses level files and prints one JSON line per file; --all also checks every
// shipped level in assets/Levels/ against its target list. Exit status 1 when any file fails.
//
//   prismdrop-level FILE...
//   prismdrop-level --all [--assets DIR]
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_checks.h"
#include "level/level_file.h"
#include "level/level_report.h"
#include "level/target_list.h"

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

// Parses one file from a fresh level engine's values. Returns true when it parsed.
bool ParseOne(const fs::path& path, LevelDefinition& def, LevelParseResult& result) {
  const auto text = ReadFile(path);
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
    if (ParseOne(file, def, result)) {
      Print(LevelReportLine(file, def));
    } else {
      Print(LevelErrorLine(file, result.line, result.error));
      status = 1;
    }
  }
  return status;
}

// Level numbers of assets/Levels/N.txt, ascending.
std::vector<int> ShippedLevels(const fs::path& levels) {
  std::vector<int> numbers;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(levels, ec)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() != ".txt" || stem.empty() ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    numbers.push_back(std::stoi(stem));
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

bool PictureExists(const fs::path& assets, std::string_view name) {
  // A plain relative path inside the sprite folder.
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos)
    return false;
  const fs::path base = assets / "sprites" / std::string(name);
  return fs::exists(base.string() + ".svg") || fs::exists(base.string() + ".png");
}

int CheckAll(const fs::path& assets) {
  const auto numbers = ShippedLevels(assets / "Levels");
  if (numbers.empty()) {
    std::cerr << "prismdrop-level: no level files in " << (assets / "Levels") << '\n';
    return 1;
  }
  int status = 0;
  for (int n : numbers) {
    const fs::path file = assets / "Levels" / (std::to_string(n) + ".txt");
    LevelDefinition def;
    def.currentLevel = n;
    LevelParseResult parse;
    if (!ParseOne(file, def, parse)) {
      Print(LevelErrorLine(file.string(), parse.line, parse.error));
      status = 1;
      continue;
    }
    const fs::path targetsFile = assets / "Targets" / ("Level" + std::to_string(n) + ".json");
    const auto targetsText = ReadFile(targetsFile);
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
    const auto problems = CheckLevel(def, parse, targets.targets, [&](std::string_view name) {
      return PictureExists(assets, name);
    });
    if (!problems.empty()) {
      std::string joined;
      for (const auto& p : problems) joined += (joined.empty() ? "" : "; ") + p;
      Print(LevelErrorLine(file.string(), 0, joined));
      status = 1;
      continue;
    }
    Print(LevelReportLine(file.string(), def));
  }
  return status;
}

fs::path DefaultAssets() {
  if (const char* env = std::getenv("PRISMDROP_ASSETS"); env && *env) return env;
  return PRISMDROP_ASSETS_DIR;
}

int Usage() {
  std::cerr << "usage: prismdrop-level FILE...\n       prismdrop-level --all [--assets DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  bool all = false;
  fs::path assets = DefaultAssets();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--all") {
      all = true;
    } else if (arg == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (arg == "--help" || arg == "-h" || (arg.starts_with("--") && arg != "--")) {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (all) return CheckAll(assets) | (files.empty() ? 0 : CheckFiles(files));
  if (files.empty()) return Usage();
  return CheckFiles(files);
}
