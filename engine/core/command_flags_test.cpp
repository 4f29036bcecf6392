// The command-line reader of the tools.
#include "engine/core/command_flags.h"

#include <gtest/gtest.h>

namespace {

// Collects what a sample tool would learn from its command line, so tests can compare whole
// results. Parse asks the reader its questions in the usual loop and stops at the first argument
// that none of them accepts.
struct Parsed {
  bool all = false;
  int seed = 1;
  std::string assets, file;
  bool usage = false;  // an unknown argument
  bool ok = true;
};

Parsed Parse(std::vector<std::string> words) {
  // The reader skips the first entry as the program name, so one has to be there.
  std::vector<char*> argv{const_cast<char*>("tool")};
  for (std::string& w : words) argv.push_back(w.data());
  engine::CommandFlags flags(static_cast<int>(argv.size()), argv.data());
  Parsed p;
  while (flags.More()) {
    if (flags.Switch("--all")) {
      p.all = true;
    } else if (flags.Number("--seed", p.seed, 0)) {
    } else if (flags.Text("--assets", p.assets)) {
    } else if (p.file.empty() && flags.Plain(p.file)) {
    } else {
      p.usage = true;
      break;
    }
  }
  p.ok = flags.ok();
  return p;
}

TEST(CommandFlags, ReadsSwitchesValuesNumbersAndPlainArguments) {
  const Parsed p = Parse({"--all", "--seed", "7", "--assets", "dir", "level.txt"});
  EXPECT_TRUE(p.all);
  EXPECT_EQ(p.seed, 7);
  EXPECT_EQ(p.assets, "dir");
  EXPECT_EQ(p.file, "level.txt");
  EXPECT_FALSE(p.usage);
  EXPECT_TRUE(p.ok);
}

TEST(CommandFlags, RefusesWhatDoesNotFit) {
  struct Case {
    std::vector<std::string> words;
    bool usage, ok;
  };
  // "--seed x" and "--seed -3" are consumed but spoil ok(), as -3 is below the minimum of 0. A
  // lone "--seed" matches nothing and ends as usage, like "b.txt" once `file` is filled.
  for (const Case& c : {Case{{"--seed", "x"}, false, false}, Case{{"--seed", "-3"}, false, false},
                        Case{{"--seed"}, true, true}, Case{{"--unknown"}, true, true},
                        Case{{"a.txt", "b.txt"}, true, true}}) {
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.usage, c.usage) << c.words[0];
    EXPECT_EQ(p.ok, c.ok) << c.words[0];
  }
}

}  // namespace
