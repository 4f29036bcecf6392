// The data folder's choice: --data first, the environment's folder on desktops, the system's
// folder for the app only where neither applies (a phone).
#include "app/data_folder.h"

#include <gtest/gtest.h>

namespace prismdrop {
namespace {

namespace fs = std::filesystem;

TEST(DataFolder, FlagThenEnvironmentThenTheSystemsFolder) {
  struct Case {
    const char* flag;
    bool environmentNamesOne;
    std::optional<fs::path> system;
    fs::path chosen;  // empty: the engine's own rules
    bool systemAsked;
  };
  const Case cases[] = {
      {"/d", true, fs::path("/sys/app/"), "/d", false},
      {"/d", false, fs::path("/sys/app/"), "/d", false},
      {"", true, fs::path("/sys/app/"), "", false},  // a desktop: nothing changes
      {"", false, fs::path("/sys/app/"), "/sys/app/", true},
      {"", false, std::nullopt, "", true},  // no folder anywhere: the engine's last resort
  };
  for (const Case& c : cases) {
    bool asked = false;
    const fs::path chosen = ChooseDataDir(c.flag, c.environmentNamesOne, [&] {
      asked = true;
      return c.system;
    });
    EXPECT_EQ(chosen, c.chosen) << c.flag << " " << c.environmentNamesOne;
    EXPECT_EQ(asked, c.systemAsked) << c.flag << " " << c.environmentNamesOne;
  }
}

}  // namespace
}  // namespace prismdrop
