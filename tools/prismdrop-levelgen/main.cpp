// prismdrop-levelgen: generates a level from a request file and tunes it with the autoplay bot.
//
//   prismdrop-levelgen [--assets DIR] [--seed S] REQUEST.txt LEVEL.txt TARGETS.json
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "engine/core/command_flags.h"
#include "engine/core/resources.h"
#include "tools/prismdrop-levelgen/levelgen.h"

namespace prismdrop {

namespace {

// Turns a request file into a level file and a target list file, with generation itself left to
// levelgen. Arguments are checked first, then the request is read and parsed, and nothing is
// written until a level has been found. Exit status 2 means bad arguments or an unusable request,
// 1 means generation or writing failed.
int Usage() {
  std::cerr << "usage: prismdrop-levelgen [--assets DIR] [--seed S] REQUEST.txt LEVEL.txt "
               "TARGETS.json\n";
  return 2;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffered text, so the stream test below also catches a write that fails
  // only at the end.
  out.close();
  if (!out) std::cerr << "prismdrop-levelgen: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

}  // namespace prismdrop

using namespace prismdrop;

int main(int argc, char** argv) {
  // Being optional, it keeps an explicit --seed 0 distinct from no flag at all.
  std::optional<uint64_t> seed;  // the request's own seed unless the command line names one
  std::vector<std::string> files;
  engine::CommandFlags flags(argc, argv);
  std::string text;
  while (flags.More()) {
    if (flags.Text("--assets", text)) {
      engine::Resources::SetRoot(text);
    } else if (uint64_t s = 0; flags.Number("--seed", s)) {
      seed = s;
    } else if (flags.Plain(text)) {
      files.push_back(text);
    } else {
      return Usage();
    }
  }
  if (!flags.ok()) return Usage();
  if (files.size() != 3) return Usage();
  std::ifstream in(files[0], std::ios::binary);
  if (!in.is_open()) {
    std::cerr << "prismdrop-levelgen: cannot read " << files[0] << "\n";
    return 2;
  }
  std::ostringstream requestText;
  requestText << in.rdbuf();
  std::string error, log;
  const auto request = levelgen::ParseRequest(requestText.str(), error);
  if (!request) {
    std::cerr << "prismdrop-levelgen: " << files[0] << ": " << error << "\n";
    return 2;
  }
  const auto level = levelgen::Generate(*request, seed.value_or(request->seed), log, error);
  // The log goes out before the result is tested, so a failed run still shows its attempts; stdout
  // is left for the JSON line.
  std::cerr << log;
  if (!level) {
    std::cerr << "prismdrop-levelgen: " << error << "\n";
    return 1;
  }
  // The level is written first, and if that fails the target list is not attempted.
  if (!Write(files[1], level->text) || !Write(files[2], levelgen::TargetsJson(level->goals)))
    return 1;
  std::cout << "{\"winRate\":" << level->winRate << ",\"starlessWins\":" << level->starlessWins
            << "}" << std::endl;
  return 0;
}
