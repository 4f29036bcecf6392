// The platform sign-in layer: answers on a later frame, one stable secret id per device, forced
// refusals, and AndroidAPI's handling of the answer.
#include "session/play_games_platform.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "session/android_api.h"
#include "session/player_id_store.h"
#include "session/testing/session_fixture.h"

namespace prismdrop {

namespace {

// Drives the shared platform object through simulated frames and checks its answers, the id file
// and the log. Tests usually queue a request with Record, advance with RunFrames and then look at
// `answers`, which holds each status in the order it came. Since the platform is one instance for
// the whole process, tests that act as a restarted or different device call Reset and then set the
// data folder again.
class PlatformTest : public SessionFixture {
 protected:
  PlayGamesPlatform& platform = PlayGamesPlatform::Instance();
  std::vector<SignInStatus> answers;
  PlayGamesPlatform::Callback Record() {
    // The callback captures the fixture, so it must not be run after the test has ended.
    return [this](SignInStatus status) { answers.push_back(status); };
  }
  std::string ReadIdFile() const {
    std::ifstream in(dataDir() / kPlayerIdFileName);
    std::string text;
    // Reads the first line without its newline; a missing file gives an empty string.
    std::getline(in, text);
    return text;
  }
};

TEST_F(PlatformTest, TheAnswerComesOnALaterFrameExactlyOnce) {
  platform.Authenticate(Record());
  EXPECT_TRUE(answers.empty());
  RunFrames(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], SignInStatus::Success);
  // Further frames would add a second answer if the request had stayed in the queue.
  RunFrames(3);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(PlatformTest, ASignInStartedDuringAFrameIsAnsweredOnTheNextOne) {
  auto* starter = engine::GameObject::Create("Starter");
  starter->AddComponent<AndroidAPI>();  // asks in Awake, which runs at once here
  EXPECT_FALSE(AndroidAPI::isLogIn);
  RunFrames(1);
  EXPECT_TRUE(AndroidAPI::isLogIn);
}

TEST_F(PlatformTest, TheIdIsA128BitHexSecretKeptInTheDataFolderAndStable) {
  EXPECT_EQ(platform.GetUserId(), "");
  platform.Authenticate(Record());
  RunFrames(1);
  const std::string id = platform.GetUserId();
  EXPECT_TRUE(IsPlayerId(id)) << "not 32 hex digits";
  EXPECT_EQ(ReadIdFile(), id);
  struct stat info {};
  ASSERT_EQ(::stat((dataDir() / kPlayerIdFileName).c_str(), &info), 0);
  // The mask keeps the permission bits only: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Reset clears the id in memory, so the same id afterwards can only have come from the file. It
  // also clears the folder, which is why that is set again.
  platform.Reset();
  platform.SetDataDir(dataDir());
  platform.Authenticate(Record());
  RunFrames(1);
  EXPECT_EQ(platform.GetUserId(), id);
}

TEST_F(PlatformTest, AnotherDeviceGetsAnotherId) {
  platform.Authenticate(Record());
  RunFrames(1);
  const std::string first = platform.GetUserId();
  // A second, empty folder plays the other device, so the sign-in finds no file and creates an id.
  const TempDir otherDevice;
  platform.Reset();
  platform.SetDataDir(otherDevice.path());
  platform.Authenticate(Record());
  RunFrames(1);
  EXPECT_TRUE(IsPlayerId(platform.GetUserId()));
  EXPECT_NE(platform.GetUserId(), first);
}

TEST_F(PlatformTest, ForcedRefusalsAnswerWithoutCreatingAnId) {
  for (SignInStatus forced : {SignInStatus::Canceled, SignInStatus::InternalError}) {
    // Both passes share the vector; without clearing it, the second would see two answers.
    answers.clear();
    platform.SetForcedStatus(forced);
    platform.Authenticate(Record());
    RunFrames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], forced);
    EXPECT_EQ(platform.GetUserId(), "");
    // The forced status returns before the id store is called, so no file may appear.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / kPlayerIdFileName));
  }
}

TEST_F(PlatformTest, ADamagedIdFileFailsTheSignInAndIsLeftAsItWas) {
  {
    // The inner block closes the stream, so the text is on disk before the sign-in reads it.
    std::ofstream out(dataDir() / kPlayerIdFileName);
    out << "not-an-id\n";
  }
  platform.Authenticate(Record());
  RunFrames(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], SignInStatus::InternalError);
  EXPECT_EQ(ReadIdFile(), "not-an-id");
  EXPECT_TRUE(log.Contains("does not hold a player id"));
  // The file's content must stay out of the log even when it is invalid, as it could be a damaged
  // real id.
  EXPECT_FALSE(log.Contains("not-an-id"));
}

TEST_F(PlatformTest, AndroidApiKeepsTheIdOnSuccessAndNeverLogsIt) {
  engine::GameObject::Create("Platform")->AddComponent<AndroidAPI>();
  RunFrames(1);
  EXPECT_TRUE(AndroidAPI::isLogIn);
  EXPECT_EQ(AndroidAPI::ID, platform.GetUserId());
  EXPECT_TRUE(log.Contains("ANDROID LOGIN !!!"));
  // Counts the real id created in this run, so a message containing it would fail the test.
  EXPECT_EQ(log.Count(AndroidAPI::ID), 0);
}

TEST_F(PlatformTest, AndroidApiClearsTheFlagOnEveryOtherAnswer) {
  for (SignInStatus status : {SignInStatus::Canceled, SignInStatus::InternalError}) {
    // Set to true first, so that false afterwards shows the answer cleared it.
    AndroidAPI::isLogIn = true;
    AndroidAPI::ProcessAuthentication(status);
    EXPECT_FALSE(AndroidAPI::isLogIn);
  }
  // One message for each of the two refusals in the loop.
  EXPECT_EQ(log.Count("ANDROID LOGIN FAILED !!!"), 2);
}

TEST(SignInStatusNames, ParseTheThreeNamesInAnyCase) {
  EXPECT_EQ(ParseSignInStatus("Canceled"), SignInStatus::Canceled);
  EXPECT_EQ(ParseSignInStatus("internalerror"), SignInStatus::InternalError);
  EXPECT_EQ(ParseSignInStatus("SUCCESS"), SignInStatus::Success);
  // Apart from case the match is exact: the spelling with a double l is refused.
  EXPECT_EQ(ParseSignInStatus("cancelled"), std::nullopt);
  EXPECT_EQ(ParseSignInStatus(""), std::nullopt);
}

}  // namespace

}  // namespace prismdrop
