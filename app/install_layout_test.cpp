// The installed game's data folder: the build tree's program keeps the build-time folder, every
// other copy reads the data installed beside it.
#include "app/install_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace prismdrop {
namespace {

namespace fs = std::filesystem;

TEST(InstallLayout, TheBuildTreeProgramKeepsTheBuildTimeFolder) {
  const fs::path buildBin = fs::temp_directory_path();  // any folder that exists
  EXPECT_FALSE(InstalledAssetsDir(buildBin, buildBin));
  EXPECT_FALSE(InstalledAssetsDir(buildBin / ".", buildBin)) << "the same folder written otherwise";
}

TEST(InstallLayout, AnyOtherCopyReadsShareBesideItsFolder) {
  const fs::path buildBin = fs::temp_directory_path();
  const struct {
    fs::path programDir;
    fs::path buildBin;
    fs::path expected;
  } cases[] = {
      {"/usr/bin", buildBin, "/usr/share/prismdrop"},
      {"/opt/prismdrop/bin/", buildBin, "/opt/prismdrop/share/prismdrop"},  // SDL's form
      {"/root/x/usr/bin", buildBin, "/root/x/usr/share/prismdrop"},         // a dpkg -x root
      // The build tree is gone: the program was copied out of it.
      {"/usr/local/bin", "/nonexistent/build/bin", "/usr/local/share/prismdrop"},
  };
  for (const auto& c : cases) {
    const auto dir = InstalledAssetsDir(c.programDir, c.buildBin);
    ASSERT_TRUE(dir) << c.programDir;
    EXPECT_EQ(*dir, c.expected) << c.programDir;
  }
}

}  // namespace
}  // namespace prismdrop
