// The settings store: typed values and defaults, atomic saves, and unreadable files kept aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/settings.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

// Exercises the settings store through real files in the data folder of a TestWorld, which a test
// builds before it touches the store. Settings is static, so its values and folder are state
// shared by every call. Tests either set values, Save(), Unload() and read back, which forces a
// fresh read from disk, or put a file in place with WriteFile and let the first getter load it.
// FilesIn then shows what the store left in the folder, and the captured log shows what it
// reported. EnvVar changes the process environment for the length of a block.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Returns bare file names, so results compare with literals whatever the folder is. They are
// sorted because directory_iterator gives entries in no specified order.
std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SettingsTest, MissingKeysGiveTheDefaultPassedIn) {
  TestWorld world;
  EXPECT_EQ(Settings::GetInt("Lifes", 5), 5);
  EXPECT_EQ(Settings::GetInt("Lifes"), 0);
  EXPECT_EQ(Settings::GetFloat("RestLifeTimer"), 0.0f);
  EXPECT_EQ(Settings::GetString("DateOfExit", "never"), "never");
  EXPECT_FALSE(Settings::HasKey("Lifes"));
}

// A type mismatch counts as a missing key: no conversion takes place, so the int 3 read as a float
// gives the 1.5 passed in, not 3.0.
TEST(SettingsTest, ReadingAnotherTypeGivesThatTypesDefault) {
  TestWorld world;
  Settings::SetInt("Lifes", 3);
  Settings::SetFloat("RestLifeTimer", 12.5f);
  Settings::SetString("DateOfExit", "2026-12-23");
  EXPECT_EQ(Settings::GetInt("Lifes", 5), 3);
  EXPECT_EQ(Settings::GetFloat("Lifes", 1.5f), 1.5f);
  EXPECT_EQ(Settings::GetString("Lifes"), "");
  EXPECT_EQ(Settings::GetInt("RestLifeTimer"), 0);
  EXPECT_EQ(Settings::GetFloat("DateOfExit"), 0.0f);
  Settings::SetFloat("Lifes", 2.0f);  // a new value replaces the type too
  EXPECT_EQ(Settings::GetInt("Lifes", -1), -1);
  EXPECT_EQ(Settings::GetFloat("Lifes"), 2.0f);
}

TEST(SettingsTest, DeleteKeyAndDeleteAll) {
  TestWorld world;
  Settings::SetInt("a", 1);
  Settings::SetInt("b", 2);
  Settings::DeleteKey("a");
  // Deleting a key that was never set must leave the others alone, which the check on "b" below
  // confirms.
  Settings::DeleteKey("unknown");
  EXPECT_FALSE(Settings::HasKey("a"));
  EXPECT_TRUE(Settings::HasKey("b"));
  Settings::DeleteAll();
  EXPECT_FALSE(Settings::HasKey("b"));
}

TEST(SettingsTest, SavedValuesComeBackWithTheirTypesAndNoTemporaryFileStays) {
  TestWorld world;
  Settings::SetInt("Level.007.StarsCount", 3);
  // 0.1 has no exact binary form, and the check below compares exactly, so the file must hold
  // enough digits to give back the same float.
  Settings::SetFloat("RestLifeTimer", 0.1f);
  Settings::SetString("user_id", "abc \"quoted\" ü");
  ASSERT_TRUE(Settings::Save());
  // Without this the getters would answer from memory and the test would prove nothing about the
  // file.
  Settings::Unload();
  EXPECT_EQ(Settings::GetInt("Level.007.StarsCount"), 3);
  EXPECT_EQ(Settings::GetFloat("RestLifeTimer"), 0.1f);
  EXPECT_EQ(Settings::GetString("user_id"), "abc \"quoted\" ü");
  // The listing must be exactly this one name: a temporary file left behind by the atomic write
  // would add a second entry.
  EXPECT_EQ(FilesIn(world.dataDir()), std::vector<fs::path>{"settings.json"});
}

TEST(SettingsTest, UnsavedChangesAreNotOnDisk) {
  TestWorld world;
  Settings::SetInt("Lifes", 4);
  ASSERT_TRUE(Settings::Save());
  Settings::SetInt("Lifes", 1);
  Settings::Unload();  // as if the game had crashed before the next save
  EXPECT_EQ(Settings::GetInt("Lifes"), 4);
}

// Files the store cannot use: moved aside whole, logged, and the store starts empty.
class SettingsUnreadable : public ::testing::TestWithParam<const char*> {};

TEST_P(SettingsUnreadable, FileIsKeptAsideAndTheStoreStartsEmpty) {
  TestWorld world;
  // The file has to be in place before the first getter, since the store reads it on first use and
  // then answers from memory.
  WriteFile(world.dataDir() / "settings.json", GetParam());
  EXPECT_EQ(Settings::GetInt("Lifes", 5), 5);
  EXPECT_TRUE(world.log().Contains("is unreadable"));
  auto files = FilesIn(world.dataDir());
  ASSERT_EQ(files.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test; the time that
  // follows the prefix differs from run to run.
  EXPECT_EQ(files[0].string().rfind("settings.json.unreadable-", 0), 0u);
  std::ifstream kept(world.dataDir() / files[0]);
  std::ostringstream text;
  text << kept.rdbuf();
  // The kept copy must equal the input to the last byte, so that a player's data could still be
  // recovered from it.
  EXPECT_EQ(text.str(), GetParam());
  Settings::SetInt("Lifes", 2);
  // Moving the bad file aside must not block the store: a new settings.json can be written
  // straight away.
  EXPECT_TRUE(Settings::Save());
}

// In order: JSON cut off midway, text that is not JSON, valid JSON whose top level is an array,
// and an object that lacks "values".
INSTANTIATE_TEST_SUITE_P(Files, SettingsUnreadable,
                         ::testing::Values("{\"format\": 1, \"values\": {", "not json at all",
                                           "[1, 2, 3]", "{\"format\": 1}"));

// One bad entry does not condemn the file. "Bad" has no known type name, so it alone is dropped
// while "Lifes" loads, and the file is copied rather than moved.
TEST(SettingsTest, ADamagedEntryIsSkippedAndTheOriginalCopied) {
  TestWorld world;
  WriteFile(world.dataDir() / "settings.json",
            R"({"format": 1, "values": {"Lifes": {"int": 3}, "Bad": {"colour": 1}}})");
  EXPECT_EQ(Settings::GetInt("Lifes"), 3);
  EXPECT_FALSE(Settings::HasKey("Bad"));
  EXPECT_EQ(FilesIn(world.dataDir()).size(), 2u);  // the file and its kept copy
}

// Numbers beyond their type read as the nearest value of it, never as 0 or a wrapped value, and
// a float that is not finite never reaches the file (it would be written as null).
TEST(SettingsTest, NumbersOutsideTheirTypeAreClampedAndInfinityIsNeverSaved) {
  TestWorld world;
  // The cases differ in how the number is written: 18446744073709551615 is beyond even a signed
  // 64-bit integer, 1e12 is whole but in exponent form, and 1e39 fits a double but exceeds the
  // largest float, about 3.4e38.
  WriteFile(world.dataDir() / "settings.json", R"({"format": 1, "values": {
      "Huge": {"int": 99999999999}, "Tiny": {"int": -99999999999},
      "Beyond": {"int": 18446744073709551615}, "Written": {"int": 1e12},
      "Half": {"int": 2.5}, "Lifes": {"int": 4},
      "RestLifeTimer": {"float": 1e39}, "Below": {"float": -1e39}}})");
  EXPECT_EQ(Settings::GetInt("Huge"), std::numeric_limits<int>::max());
  EXPECT_EQ(Settings::GetInt("Tiny"), std::numeric_limits<int>::min());
  EXPECT_EQ(Settings::GetInt("Beyond"), std::numeric_limits<int>::max());
  EXPECT_EQ(Settings::GetInt("Written"), std::numeric_limits<int>::max());
  EXPECT_FALSE(Settings::HasKey("Half"));  // not a whole number: unreadable
  EXPECT_EQ(Settings::GetInt("Lifes"), 4);
  EXPECT_EQ(Settings::GetFloat("RestLifeTimer"), std::numeric_limits<float>::max());
  EXPECT_EQ(Settings::GetFloat("Below"), -std::numeric_limits<float>::max());
  EXPECT_TRUE(world.log().Contains("\"Huge\" = 99999999999 is outside the range of an int"));

  // "Lifes" holds the int 4 here, so a refused float must change neither the value nor its type.
  Settings::SetFloat("Lifes", std::numeric_limits<float>::infinity());
  Settings::SetFloat("Nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Settings::GetInt("Lifes"), 4) << "a refused value keeps the stored one";
  EXPECT_FALSE(Settings::HasKey("Nan"));
  ASSERT_TRUE(Settings::Save());
  std::ifstream file(world.dataDir() / "settings.json");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  // Reads the saved file again: the clamped float must survive its own trip through text and still
  // be the largest float.
  Settings::Unload();
  EXPECT_EQ(Settings::GetFloat("RestLifeTimer"), std::numeric_limits<float>::max());
}

TEST(SettingsTest, AFailedSaveReportsFalseAndKeepsTheValues) {
  TestWorld world;
  WriteFile(world.dataDir() / "blocker", "a file where the folder should be");
  // "blocker" is a regular file, so no folder can be created below it, whatever rights the test
  // runs with.
  Settings::SetDataDir(world.dataDir() / "blocker" / "data");
  Settings::SetInt("Lifes", 4);
  EXPECT_FALSE(Settings::Save());
  EXPECT_TRUE(world.log().Contains("Settings: cannot create"));
  EXPECT_EQ(Settings::GetInt("Lifes"), 4);
  Settings::SetDataDir(world.dataDir());
  // Switching folders forgot the values in memory, so the key is set again before the save that
  // should succeed.
  Settings::SetInt("Lifes", 4);
  EXPECT_TRUE(Settings::Save());
}

// Restores an environment variable when it goes out of scope.
class EnvVar {
 public:
  // A null value removes the variable. The old text is copied into a string first, because the
  // pointer from getenv may stop being valid once the variable changes.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // An empty old_ means the variable did not exist, so it is removed again rather than set to an
  // empty text.
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsTest, DataFolderFollowsTheEnvironmentUnlessSet) {
  TestWorld world;
  // Clears the folder set explicitly, which would otherwise win over the environment in each block
  // below.
  Settings::SetDataDir({});
  {
    EnvVar data("PRISMDROP_DATA_DIR", "/tmp/pd-data");
    EXPECT_EQ(Settings::DataDir(), fs::path("/tmp/pd-data"));
  }
  {
    // The stronger variable is removed, as one set on the machine running the test would hide the
    // rule being checked.
    EnvVar data("PRISMDROP_DATA_DIR", nullptr);
    EnvVar xdg("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(Settings::DataDir(), fs::path("/tmp/xdg/prismdrop"));
  }
  {
    EnvVar data("PRISMDROP_DATA_DIR", nullptr);
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", "/home/player");
    EXPECT_EQ(Settings::DataDir(), fs::path("/home/player/.local/share/prismdrop"));
  }
}

}  // namespace
}  // namespace engine
