// Resource paths: loading from the asset folder and refusing every way out of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/animation_clip.h"
#include "engine/core/resources.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

// Checks that resource paths load only what lies inside the data, first from an asset folder and
// then from a zip packed from that folder. The base fixture builds the folder, plants a file
// outside it and links leading out, and points the process-wide root there; the archive fixture
// adds only the packing and a new root. Both refusal suites take their paths from one list, so
// folder and archive are held to the same rules. The root is static state, so it is put back after
// each test that sets it.
struct ResourcesTest : ::testing::Test {
  TestWorld world;
  fs::path assets = world.dataDir() / "assets";
  fs::path outside = world.dataDir() / "secret.txt";

  ResourcesTest() {
    fs::create_directories(assets / "Levels");
    fs::create_directories(assets / "Prefabs");
    Write(assets / "Levels" / "12.txt", "MODE 1\n");
    Write(assets / "Prefabs" / "Item.json", R"({"name": "Item"})");
    // The JSON stops after the colon, so this file is found and read but fails to parse, which is
    // a different case from a missing file.
    Write(assets / "Prefabs" / "Broken.json", R"({"name": )");
    Write(outside, "password");
    // The name "escape.txt" is a plain path inside the folder; only following the link shows that
    // it leaves.
    fs::create_symlink(outside, assets / "escape.txt");
    // A linked directory, so that "up/secret" reaches secret.txt without any ".." in the path.
    fs::create_directory_symlink(world.dataDir(), assets / "up");
    Resources::SetRoot(assets);
  }
  ~ResourcesTest() override { Resources::SetRoot({}); }

  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
};

TEST_F(ResourcesTest, LoadsTextAndJsonByResourcePath) {
  EXPECT_EQ(Resources::LoadText("Levels/12"), "MODE 1\n");
  EXPECT_EQ(Resources::LoadText("Levels/12.txt"), "MODE 1\n");
  auto item = Resources::LoadJson("Prefabs/Item");
  ASSERT_TRUE(item);
  EXPECT_EQ((*item)["name"], "Item");
  // Compares two pointers, not two JSON values: both calls must hand out the same cached object.
  EXPECT_EQ(Resources::LoadJsonCached("Prefabs/Item"), Resources::LoadJsonCached("Prefabs/Item"));
}

TEST_F(ResourcesTest, MissingAndBrokenFilesGiveNothingAndSayWhy) {
  EXPECT_FALSE(Resources::LoadText("Levels/13"));
  EXPECT_TRUE(world.log().Contains("no text resource \"Levels/13\""));
  EXPECT_FALSE(Resources::LoadJson("Prefabs/Broken"));
  EXPECT_TRUE(world.log().Contains("Broken.json"));
}

class ResourcesRefused : public ResourcesTest, public ::testing::WithParamInterface<const char*> {};

TEST_F(ResourcesTest, ControllersNamedByPathAreBuiltOnceUntilTheCacheIsCleared) {
  fs::create_directories(assets / "Animations");
  // Passes the controller as a JSON string holding its path. A failed load or a controller without
  // states gives -1, which cannot be mistaken for the lengths 1 and 2 used below.
  const auto lengthOfPop = [] {
    auto controller = AnimatorController::FromJson(nlohmann::json("Animations/Pop"), "test");
    return controller && !controller->states.empty() ? controller->states[0].length : -1.f;
  };
  Write(assets / "Animations" / "Pop.json", R"({"clips": {"pop": {"length": 1}}})");
  EXPECT_FLOAT_EQ(lengthOfPop(), 1.f);
  // Changes only the file on disk; the caches are not told, so the old length has to survive until
  // ClearCache.
  Write(assets / "Animations" / "Pop.json", R"({"clips": {"pop": {"length": 2}}})");
  EXPECT_FLOAT_EQ(lengthOfPop(), 1.f);  // the built controller is reused
  Resources::ClearCache();
  EXPECT_FLOAT_EQ(lengthOfPop(), 2.f);
}

TEST_P(ResourcesRefused, PathsLeavingTheAssetFolder) {
  EXPECT_FALSE(Resources::LoadText(GetParam()));
  // An empty result alone would also fit a missing file; the log line shows that the path was
  // refused.
  EXPECT_TRUE(world.log().Contains("Resources: refused path")) << GetParam();
}

// "Levels/../../secret" goes down one folder and up two, so it ends outside. "Levels//12" and
// "./Levels/12" would stay inside but are refused for their form, while "escape" and "up/secret"
// look plain and are caught only through their links.
const auto kPathsLeaving =
    ::testing::Values("../secret", "../secret.txt", "Levels/../../secret", "/etc/passwd",
                      "Levels//12", "./Levels/12", "Levels\\12", "escape", "up/secret", "");
INSTANTIATE_TEST_SUITE_P(Paths, ResourcesRefused, kPathsLeaving);

// The same data packed in one zip, as a phone package carries it (the links stay links).
struct ArchiveResourcesTest : ResourcesTest {
  fs::path archive = world.dataDir() / "game.zip";

  // The base constructor has already written the files and set the root to the folder; this packs
  // them and moves the root to the zip.
  ArchiveResourcesTest() {
    // Changing into the folder first makes the names in the zip start at "Levels/" instead of a
    // full disk path.
    const std::string pack = std::string("cd '") + assets.string() + "' && '" + PRISMDROP_CMAKE +
                             "' -E tar cf '" + archive.string() +
                             "' --format=zip Levels Prefabs escape.txt up";
    EXPECT_EQ(std::system(pack.c_str()), 0) << pack;
    Resources::SetRoot(archive);
  }
};

TEST_F(ArchiveResourcesTest, LoadsListsAndNamesFilesInsideTheArchive) {
  EXPECT_EQ(Resources::LoadText("Levels/12"), "MODE 1\n");
  auto item = Resources::LoadJson("Prefabs/Item");
  ASSERT_TRUE(item);
  EXPECT_EQ((*item)["name"], "Item");
  // Extensions are tried in the order given: there is no Levels/12.json, so ".txt" supplies the
  // match.
  EXPECT_EQ(Resources::Resolve("Levels/12", {".json", ".txt"}), "Levels/12.txt");
  EXPECT_EQ(Resources::List("Prefabs"), (std::vector<std::string>{"Broken.json", "Item.json"}));
  EXPECT_FALSE(Resources::LoadText("Levels/13"));
  EXPECT_FALSE(Resources::LoadJson("Prefabs/Broken"));
  // A file in the archive is logged as if the archive were a folder, as in
  // "game.zip/Prefabs/Broken.json".
  EXPECT_TRUE(world.log().Contains((archive / "Prefabs" / "Broken.json").string()));
}

TEST_F(ArchiveResourcesTest, AnArchiveThatIsNoArchiveIsReportedAndGivesNothing) {
  Write(archive, "not a zip");
  Resources::SetRoot(archive);
  std::string error;
  EXPECT_FALSE(Resources::Open(&error));
  EXPECT_NE(error.find("cannot open the archive"), std::string::npos) << error;
  // The unpacked Levels/12.txt is still on disk, so an empty result also shows that loading does
  // not fall back to the folder.
  EXPECT_FALSE(Resources::LoadText("Levels/12"));
}

class ArchiveRefused : public ArchiveResourcesTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(ArchiveRefused, PathsLeavingTheData) {
  EXPECT_FALSE(Resources::LoadText(GetParam()));
  EXPECT_TRUE(world.log().Contains("Resources: refused path")) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Paths, ArchiveRefused, kPathsLeaving);

TEST_F(ResourcesTest, ListsTheFilesOfAFolderInNameOrder) {
  EXPECT_EQ(Resources::List("Prefabs"), (std::vector<std::string>{"Broken.json", "Item.json"}));
  EXPECT_EQ(Resources::List("Levels"), std::vector<std::string>{"12.txt"});
  // The parent folder does hold a file, secret.txt, so an empty list means that it was not read.
  EXPECT_TRUE(Resources::List("../").empty());
}

TEST(ResourcesPathCheck, PlainRelativePathsAreSafe) {
  // "c..d" has two dots inside a name, which is allowed: only a whole part equal to ".." climbs.
  // None of these files has to exist.
  for (const char* p : {"Levels/12", "Prefabs/Effects/ItemExpl", "a.b/c..d"}) {
    EXPECT_TRUE(Resources::IsSafePath(p)) << p;
  }
}

TEST(ResourcesRoot, FollowsTheEnvironmentUntilSet) {
  TestWorld world;
  Resources::SetRoot({});
  // Checked only where the variable is set, so the test also passes in an environment without it.
  if (const char* env = std::getenv("PRISMDROP_ASSETS")) {
    EXPECT_EQ(Resources::Root(), fs::path(env));
  }
  Resources::SetRoot("/somewhere/assets");
  EXPECT_EQ(Resources::Root(), fs::path("/somewhere/assets"));
  Resources::SetRoot({});
}

}  // namespace
}  // namespace engine
