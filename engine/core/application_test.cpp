// Application: which addresses may be opened, and the quit path.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/settings.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Runs a table of addresses through OpenURL with a recording opener in place of the browser, then
// covers a failing opener and the quit path. Each UrlCase pairs an address with the expected
// answer, which is also whether the opener is called.
struct UrlCase {
  const char* url;
  bool openable;
};

class ApplicationUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ApplicationUrls, OnlyHttpAndHttpsAddressesReachTheBrowser) {
  TestWorld world;
  std::vector<std::string> opened;
  Application::SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  EXPECT_EQ(Application::OpenURL(GetParam().url), GetParam().openable);
  // The return value alone would not show that a refused address stayed away from the opener.
  EXPECT_EQ(opened.size(), GetParam().openable ? 1u : 0u);
  if (!GetParam().openable) {
    EXPECT_TRUE(world.log().Contains("refused to open"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ApplicationUrls,
    ::testing::Values(UrlCase{"https://example.org/rate", true},
                      UrlCase{"http://example.org", true}, UrlCase{"HTTPS://EXAMPLE.ORG", true},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"ftp://example.org", false}, UrlCase{"https://", false},
                      UrlCase{"https:///path", false}, UrlCase{"https://a.org/x y", false},
                      UrlCase{"https://a.org/\n--help", false}, UrlCase{"example.org", false},
                      UrlCase{"", false}, UrlCase{"-https://a.org", false}));

TEST(ApplicationTest, ABrowserThatFailsToStartIsReported) {
  TestWorld world;
  Application::SetUrlOpener([](const std::string&) { return false; });
  EXPECT_FALSE(Application::OpenURL("https://example.org"));
  EXPECT_TRUE(world.log().Contains("could not start the browser"));
}

TEST(ApplicationTest, QuitIsRequestedAndNotifyQuitSavesTheSettings) {
  TestWorld world;
  EXPECT_FALSE(Application::isQuitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::isQuitRequested());
  Settings::SetInt("Lifes", 2);
  Application::NotifyQuit();
  // Unloading between the save and the read keeps the check from resting on the value SetInt left
  // in memory.
  Settings::Unload();
  EXPECT_EQ(Settings::GetInt("Lifes"), 2);
}

}  // namespace
}  // namespace engine
