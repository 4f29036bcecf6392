// The start screen's play sequence against an in-process server: both sign-in paths, a play
// press before the platform answered, refusals, failures part-way and a server that is down.
#include "session/sign_in_sequence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/gam_state.h"
#include "common/sound_base.h"
#include "common/testing/test_sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "engine/graphics/button.h"
#include "engine/graphics/graphics_components.h"
#include "engine/graphics/text.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "session/android_api.h"
#include "session/example_api.h"
#include "session/offline_session.h"
#include "session/offline_sync.h"
#include "session/pending_stage_results.h"
#include "session/session_components.h"
#include "session/testing/session_fixture.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

constexpr const char* kToken = "session-token-91c2";
constexpr const char* kPlatformId = "0123456789abcdef0123456789abcdef";

class SignInTest : public StartScreenFixture {
 protected:
  void SetUp() override {
    StartScreenFixture::SetUp();
    for (auto* reply : {&server.Register.reply, &server.Login.reply}) {
      reply->set_success(true);
      reply->set_user_id("user-77");
      reply->set_token(kToken);
    }
    auto* info = server.GetUserInfo.reply.mutable_data()->mutable_info_data();
    info->set_coin_a(55);
    info->set_item_a(1);
    info->set_item_b(2);
    info->set_item_c(3);
    auto* stage = server.GetUserInfo.reply.mutable_data()->add_stagelist();
    stage->set_stagenum(3);
    stage->set_score(1500);
    stage->set_star_count(3);
    server.GetUserRankList.reply.mutable_user_rank()->set_total_count(31);
    UseServerAt(server.address());
  }
  // The server takes level results only with the session token, as the real one does.
  void ReportsNeedTheSessionToken() {
    server.SetStageInfo.answer = [](const User::SetStageInfoReq& request,
                                    User::SetStageInfoReply* reply) {
      if (request.token() != kToken) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "");
      reply->set_success(true);
      return grpc::Status::OK;
    };
  }
  // The level results the server took (sent with the session token), by stage.
  std::vector<uint32_t> StagesTaken() const {
    std::vector<uint32_t> stages;
    for (const auto& request : server.SetStageInfo.Requests())
      if (request.token() == kToken) stages.push_back(request.stage_num());
    return stages;
  }
  static void PlatformSignedIn() { StartScreenFixture::PlatformSignedIn(kPlatformId); }
  // A first sign-in with the server up, then a new start of the game (session counters cleared,
  // a facade of its own) that cannot reach the server: the device plays offline from the record
  // the first sign-in stored.
  void StartOfflineAfterAFirstSignIn() {
    PlatformSignedIn();
    ASSERT_TRUE(Press());  // the first sign-in: 55 gems and 1/2/3 boosts, kept on the device
    GamState::Reset();
    GamState::BuildStateTable();
    UseServerAt(server.address());
    server.Login.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "server down");
    MakeStartScreen();
    ASSERT_TRUE(Press());
    ASSERT_TRUE(OfflineSession::active());
  }

  testing_server::FakeGameServer server;
};

TEST_F(SignInTest, PlayBeforeThePlatformAnsweredDoesNothing) {
  engine::Settings::SetString(kUserIdKey, "user-77");
  log.Clear();
  EXPECT_TRUE(Press());
  EXPECT_THAT(server.Calls(), IsEmpty());
  EXPECT_THAT(log.texts(), IsEmpty());
  EXPECT_FALSE(api->isInit());
}

TEST_F(SignInTest, AFailedPlatformSignInLeavesTheButtonInert) {
  AndroidAPI::ProcessAuthentication(SignInStatus::Canceled);
  EXPECT_TRUE(Press());
  EXPECT_THAT(server.Calls(), IsEmpty());
}

TEST_F(SignInTest, ThePlayPressClicksOnceThePlatformHasAnswered) {
  engine::GameObject* holder =
      engine::GameObject::Create("SoundBase", engine::GameObject::Create("Sounds"));
  holder->SetActive(false);
  holder->AddComponent<engine::AudioSource>();
  holder->AddComponent<SoundBase>();
  InstallNamedTestSounds();
  ASSERT_TRUE(SoundBase::Instance);
  ASSERT_TRUE(Press());
  EXPECT_THAT(world().playedSounds(), IsEmpty()) << "before the platform answered";
  PlatformSignedIn();
  ASSERT_TRUE(Press());
  EXPECT_THAT(world().playedSounds(), ElementsAre("click"));
  SoundBase::Instance.reset();
}

TEST_F(SignInTest, AFirstSignInRegistersRestoresEveryListedLevelAndOpensTheGame) {
  PlatformSignedIn();
  engine::Settings::SetInt("Level.003.StarsCount", 1);
  engine::Settings::SetInt("Score3", 99999);
  ASSERT_TRUE(Press());
  EXPECT_THAT(server.Calls(),
              ElementsAre("Register", "GetUserInfo", "GetMissionInfo", "GetUserRankList"));
  const auto request = server.Register.LastRequest();
  EXPECT_EQ(request.authtype(), GameServerAuth::AUTH_TYPE_GOOGLE);
  EXPECT_EQ(request.google_id(), kPlatformId);
  EXPECT_EQ(request.name(), "");
  EXPECT_EQ(request.account(), "");
  EXPECT_EQ(request.password(), "");
  EXPECT_EQ(request.facebook_id(), "");
  EXPECT_EQ(request.apple_id(), "");
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), kToken);

  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), "user-77");
  EXPECT_EQ(engine::Settings::GetInt("Level.003.StarsCount"), 3);
  EXPECT_EQ(engine::Settings::GetInt("Score3"), 1500);
  EXPECT_FALSE(engine::Settings::HasKey(kRestorePendingKey));
  EXPECT_TRUE(SavedSettingsContain("user-77"));
  EXPECT_EQ(GamState::G_Gems, 55u);
  EXPECT_EQ(GamState::Item_Packages, 3u);
  EXPECT_EQ(GamState::PlayStar, 31u);
  EXPECT_TRUE(log.Contains("Register success : true"));
  EXPECT_TRUE(log.Contains("Register user_id : user-77"));
  EXPECT_TRUE(log.Contains("First Play Game !!!"));
  EXPECT_EQ(ActiveOrPendingScene(), "game");
}

TEST_F(SignInTest, AReturningDeviceLogsInAndKeepsItsOwnProgress) {
  PlatformSignedIn();
  engine::Settings::SetString(kUserIdKey, "user-77");
  engine::Settings::SetInt("Level.003.StarsCount", 1);
  ASSERT_TRUE(Press());
  EXPECT_THAT(server.Calls(),
              ElementsAre("Login", "GetUserInfo", "GetMissionInfo", "GetUserRankList"));
  const auto request = server.Login.LastRequest();
  EXPECT_EQ(request.authtype(), GameServerAuth::AUTH_TYPE_GOOGLE);
  EXPECT_EQ(request.google_id(), kPlatformId);
  EXPECT_EQ(request.user_id(), "");  // the server finds the player by the platform id
  EXPECT_EQ(engine::Settings::GetInt("Level.003.StarsCount"), 1);
  EXPECT_FALSE(engine::Settings::HasKey("Score3"));
  EXPECT_EQ(GamState::G_Gems, 55u);
  EXPECT_FALSE(log.Contains("First Play Game"));
  EXPECT_EQ(ActiveOrPendingScene(), "game");
}

TEST_F(SignInTest, ARefusedSignInStoresNothingAndStaysOnTheStartScreen) {
  struct Case {
    const char* name;
    bool returning;
  };
  for (const Case c : {Case{"login refused", true}, Case{"register refused", false}}) {
    SCOPED_TRACE(c.name);
    engine::Settings::DeleteAll();
    if (c.returning) engine::Settings::SetString(kUserIdKey, "user-77");
    PlatformSignedIn();
    server.Login.reply.set_success(false);
    server.Login.reply.set_user_id("");
    server.Register.reply.set_success(false);
    server.Register.reply.set_user_id("");
    log.Clear();
    ASSERT_TRUE(Press());
    EXPECT_EQ(engine::Settings::GetString(kUserIdKey), c.returning ? "user-77" : "");
    EXPECT_EQ(Notice::CurrentText(), c.returning ? kUnknownDeviceNotice : kSignInRefusedNotice);
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(log.Contains(c.returning ? "Login success : false" : "Register success : false"));
    EXPECT_NE(ActiveOrPendingScene(), "game");
  }
  // A refused login never falls back to registering.
  EXPECT_THAT(server.Calls(), ElementsAre("Login", "Register"));
}

TEST_F(SignInTest, AFirstSignInThatBreaksOffRestoresTheProgressOnTheNextPress) {
  PlatformSignedIn();
  server.GetMissionInfo.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "connection reset");
  EXPECT_TRUE(Press());
  EXPECT_TRUE(log.Contains("UNAVAILABLE"));
  EXPECT_EQ(Notice::CurrentText(), kCantReachServerNotice);
  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), "user-77");
  EXPECT_EQ(engine::Settings::GetInt(kRestorePendingKey), 1);
  EXPECT_FALSE(LoadingShown());  // the indicator does not stay up after a failure
  EXPECT_FALSE(engine::Settings::HasKey("Score3"));

  server.GetMissionInfo.status = grpc::Status::OK;
  ASSERT_TRUE(Press());
  EXPECT_THAT(server.Calls(), ElementsAre("Register", "GetUserInfo", "GetMissionInfo", "Login",
                                          "GetUserInfo", "GetMissionInfo", "GetUserRankList"));
  EXPECT_EQ(engine::Settings::GetInt("Score3"), 1500);
  EXPECT_FALSE(engine::Settings::HasKey(kRestorePendingKey));
  EXPECT_EQ(ActiveOrPendingScene(), "game");
}

// A first sign-in needs the server: without one the player is told so and the button reads
// "Retry"; the same button signs in once the server is up.
TEST_F(SignInTest, AFirstSignInWithNoServerSaysSoAndRetryWorksOnceItIsUp) {
  PlatformSignedIn();
  UseServerAt(DeadAddress());
  EXPECT_TRUE(Press());
  EXPECT_TRUE(log.Contains("UNAVAILABLE"));
  EXPECT_EQ(Notice::CurrentText(), kCantReachServerNotice);
  EXPECT_EQ(Label(), "Retry");
  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), "");
  EXPECT_FALSE(OfflineSession::active());
  RunFrames(2);  // frames keep running
  EXPECT_NE(ActiveOrPendingScene(), "game");

  UseServerAt(server.address());
  ASSERT_TRUE(Press());
  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), "user-77");
  EXPECT_EQ(ActiveOrPendingScene(), "game");
}

// After a first sign-in the device plays without the server: a later start that cannot reach
// it opens the game from the stored record; a level won meanwhile waits on the device and is
// sent at the next sign-in that reaches the server.
TEST_F(SignInTest, AReturningDeviceWithTheServerDownPlaysOfflineAndSendsItsResultsLater) {
  ReportsNeedTheSessionToken();
  ASSERT_NO_FATAL_FAILURE(StartOfflineAfterAFirstSignIn());
  EXPECT_EQ(GamState::G_Gems, 55u);
  EXPECT_EQ(GamState::Item_ColorfulBomb, 1u);
  EXPECT_EQ(GamState::Item_Packages, 3u);
  EXPECT_EQ(ActiveOrPendingScene(), "game");

  // Offline, the result of a won level is kept (the failed report is logged).
  GamState::checkResult(5, 900, 2);
  AnswerCalls();
  EXPECT_TRUE(log.Contains("the level result stays queued"));
  EXPECT_THAT(engine::Settings::GetString(kPendingStageResultsKey), MatchesRegex("5/900/2/[0-9]+"));

  server.Login.status = grpc::Status::OK;
  MakeStartScreen();
  ASSERT_TRUE(Press());
  EXPECT_FALSE(OfflineSession::active());
  EXPECT_THAT(StagesTaken(), ElementsAre(5u)) << "one report, at the sign-in";
  EXPECT_FALSE(engine::Settings::HasKey(kPendingStageResultsKey));
}

// A start without the server renews the session on its first call once the server is back.
TEST_F(SignInTest, AnOfflineStartSignsInOnItsFirstCallOnceTheServerIsBack) {
  ASSERT_NO_FATAL_FAILURE(StartOfflineAfterAFirstSignIn());

  server.Login.status = grpc::Status::OK;
  ReportsNeedTheSessionToken();
  GamState::checkResult(6, 700, 1);
  AnswerCalls();
  EXPECT_THAT(StagesTaken(), ElementsAre(6u));
  EXPECT_EQ(server.Login.LastRequest().google_id(), kPlatformId);
  EXPECT_FALSE(engine::Settings::HasKey(kPendingStageResultsKey));
}

// While offline the game tries the server again on its backoff timer (1 s, then 2 s, ...), on
// the engine's unscaled clock: the try that reaches the server signs in silently, ends the
// offline session, sends the queued results, and the timer starts from 1 s again.
TEST_F(SignInTest, OfflineTheTimerTriesTheServerAgainWithGrowingWaitsUntilItIsBack) {
  ReportsNeedTheSessionToken();
  ASSERT_NO_FATAL_FAILURE(StartOfflineAfterAFirstSignIn());
  StorePendingStageResults({{5, 900, 2}});
  const size_t loginsBefore = server.Login.CallCount();

  OfflineSync sync(Backoff([] { return 0.0; }));
  const auto tickAt = [&](double now) {
    sync.Tick(*api, now);
    AnswerCalls();
  };
  tickAt(10.0);
  EXPECT_EQ(sync.nextTry(), 11.0);
  tickAt(10.9);
  EXPECT_EQ(server.Login.CallCount(), loginsBefore) << "not before its time";
  tickAt(11.0);
  EXPECT_EQ(server.Login.CallCount(), loginsBefore + 1);
  tickAt(11.5);
  EXPECT_EQ(sync.nextTry(), 13.5) << "the second wait is 2 s";
  EXPECT_TRUE(OfflineSession::active());

  server.Login.status = grpc::Status::OK;
  tickAt(13.5);
  EXPECT_FALSE(OfflineSession::active());
  EXPECT_THAT(StagesTaken(), ElementsAre(5u));
  EXPECT_EQ(ActiveOrPendingScene(), "game") << "the sync never changes the screen";
  tickAt(14.0);
  EXPECT_FALSE(sync.nextTry());

  OfflineSession::Begin();  // lost again: the first wait is 1 s again
  tickAt(20.0);
  EXPECT_EQ(sync.nextTry(), 21.0);
}

// A server that no longer knows this device: the player is asked, and the next press starts a
// new game on it that keeps the stars the device holds.
TEST_F(SignInTest, AServerThatForgotTheDeviceOffersANewGameThatKeepsTheLocalStars) {
  PlatformSignedIn();
  engine::Settings::SetString(kUserIdKey, "user-old");
  engine::Settings::SetInt("Level.003.StarsCount", 1);
  server.Login.reply.set_success(false);
  ASSERT_TRUE(Press());
  EXPECT_EQ(Notice::CurrentText(), kUnknownDeviceNotice);
  EXPECT_EQ(Label(), "New game");
  EXPECT_NE(ActiveOrPendingScene(), "game");

  ASSERT_TRUE(Press());
  EXPECT_THAT(server.Calls(),
              ElementsAre("Login", "Register", "GetUserInfo", "GetMissionInfo", "GetUserRankList"));
  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), "user-77");
  EXPECT_EQ(engine::Settings::GetInt("Level.003.StarsCount"), 1) << "the device's stars stay";
  EXPECT_FALSE(engine::Settings::HasKey(kRestorePendingKey));
  EXPECT_EQ(ActiveOrPendingScene(), "game");
}

TEST_F(SignInTest, NeitherTheTokenNorThePlatformIdIsLogged) {
  PlatformSignedIn();
  ASSERT_TRUE(Press());
  MakeStartScreen();
  ASSERT_TRUE(Press());  // the stored user id makes this the login path
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.Count(kToken), 0);
  EXPECT_EQ(log.Count(kPlatformId), 0);
}

// ---- The start scene as data -------------------------------------------------------------

constexpr const char* kStartScene = R"({"objects": [
  {"name": "Session", "components": [{"type": "GamState"}, {"type": "AndroidAPI"}]},
  {"name": "Canvas", "children": [
    {"name": "Play", "components": [{"type": "StartPlayButton"}],
     "children": [{"name": "Loading", "active": false}]}]}]})";

TEST_F(SignInTest, TheStartSceneSignsInAndItsPlayButtonOpensTheGame) {
  RegisterSessionComponents(engine::ComponentRegistry::Instance());
  GamState::GameStateDic.clear();
  ASSERT_TRUE(world().LoadScene(kStartScene, "start"));
  auto* play = engine::GameObject::Find("Canvas/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(engine::SendMessage(*play, "Play"), 1);  // the platform has not answered yet
  EXPECT_THAT(server.Calls(), IsEmpty());

  RunFrames(1);
  EXPECT_EQ(GamState::StateNumber("S_MENU"), 4);
  EXPECT_TRUE(AndroidAPI::isLogIn);
  EXPECT_EQ(AndroidAPI::ID, PlayGamesPlatform::Instance().GetUserId());
  EXPECT_EQ(engine::SendMessage(*play, "Play"), 1);
  AnswerCalls();
  EXPECT_EQ(server.Register.LastRequest().google_id(), AndroidAPI::ID);
  EXPECT_EQ(ActiveOrPendingScene(), "game");
  EXPECT_EQ(log.Count(AndroidAPI::ID), 0);
}

TEST_F(SignInTest, TheShippedStartSceneSignsInFromItsPlayButton) {
  UseShippedAssets();
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
  engine::RegisterGraphicsComponents(registry);
  RegisterSessionComponents(registry);
  ASSERT_TRUE(engine::SceneManager::LoadScene("start"));
  RunFrames(1);  // the platform answers
  // Checked before Play: the scene "game" that Play opens names other layers' components.
  EXPECT_FALSE(log.Contains("unknown component type"));
  ASSERT_TRUE(AndroidAPI::isLogIn);
  auto* play = engine::GameObject::Find("Play");
  ASSERT_NE(play, nullptr);
  auto* playButton = play->GetComponent<engine::Button>();
  ASSERT_NE(playButton, nullptr);
  playButton->Press();
  AnswerCalls();
  EXPECT_THAT(server.Calls(),
              ElementsAre("Register", "GetUserInfo", "GetMissionInfo", "GetUserRankList"));
  EXPECT_EQ(engine::Settings::GetString(kUserIdKey), "user-77");
}

TEST_F(SignInTest, TheEchoCheckLogsTheServersAnswer) {
  server.Echo.handler = [](const ::Echo::EchoRequest& request, ::Echo::EchoReply* reply) {
    reply->set_success(true);
    reply->set_msg("echo: " + request.msg());
  };
  engine::GameObject::Create("Check")->AddComponent<example_api>();
  AnswerCalls();
  EXPECT_TRUE(api->isInit());
  EXPECT_TRUE(log.Contains("echo: hello world"));
}

}  // namespace

}  // namespace prismdrop
