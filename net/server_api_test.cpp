// The facade against in-process servers: requests as sent, chained refreshes, what replies do to
// the session, log lines, and how failures surface.
#include "net/server_api.h"

#include <gmock/gmock.h>
#include <grpcpp/generic/generic_stub.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "common/gam_state.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "net/game_messages.h"
#include "net/testing/fake_game_server.h"

namespace prismdrop {

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_server::FakeGameServer;

// The log test counts occurrences of this string, so it must be one that no ordinary log line
// would contain.
constexpr const char* kToken = "token-7f3a-secret";

// Sets the endpoint only. Everything else, the deadline included, keeps its ServerSettings
// default, and a test that needs another value changes the returned copy.
ServerSettings SettingsFor(const std::string& address) {
  ServerSettings settings;
  settings.endpoint = address;
  return settings;
}

// The session lives in statics (GamState and GameMessages::GameMission) that outlast a test, so
// both SetUp and TearDown clear them. The members are built anew for each test, so call lists and
// prepared replies do not carry over.
class ServerApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GamState::Reset();
    GamState::BuildStateTable();
    GameMessages::GameMission.reset();
    // A call on a facade without Init() raises FAILED_PRECONDITION, so the fixture initialises it
    // before any test body runs.
    api.Init();
  }
  void TearDown() override {
    GamState::Reset();
    GameMessages::GameMission.reset();
  }

  // Registers successfully, so that later calls carry kToken.
  void SignIn() {
    server.Register.reply.set_success(true);
    server.Register.reply.set_token(kToken);
    // This id and the google id "g-1" below come back in the Login request of a session renewal,
    // where the renewal test looks for them.
    server.Register.reply.set_user_id("u-1");
    // Here the google id is the fifth argument. In Login it is the sixth, because the user id
    // comes in after the auth type; all of them are strings, so a slip between the two would
    // compile.
    api.Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "g-1", "");
  }

  // Declared first, so it is built before the server and the facade and destroyed after them.
  engine::LogCapture log;
  FakeGameServer server;
  // The initialiser reads server.address(), so server has to stay declared above api. Destruction
  // runs in reverse, so the facade goes while its server still exists.
  ServerApi api{SettingsFor(server.address())};
};

// ---- Requests as sent -------------------------------------------------------------------------

TEST_F(ServerApiTest, CallsBeforeSignInSendAnEmptyTokenAndLaterOnesTheSessionToken) {
  // Having no session is not an error on the client side: the request still goes out, with an
  // empty token.
  api.GetUserInfo();
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), "");
  SignIn();
  api.GetUserInfo();
  api.GetMissionInfo();
  api.GetAchievement();
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), kToken);
  EXPECT_EQ(server.GetMissionInfo.LastRequest().token(), kToken);
  EXPECT_EQ(server.GetAchievement.LastRequest().token(), kToken);
}

TEST_F(ServerApiTest, RegisterFillsEveryFieldAndAlwaysSendsAnEmptyName) {
  // Each string is different, so two swapped arguments would fail the comparison. Register has no
  // parameter for the name, which is why that field is expected to be empty.
  api.Register(GameServerAuth::AUTH_TYPE_GOOGLE, "acc", "pw", "fb", "g-42", "ap");
  const auto request = server.Register.LastRequest();
  EXPECT_EQ(request.authtype(), GameServerAuth::AUTH_TYPE_GOOGLE);
  EXPECT_EQ(request.account(), "acc");
  EXPECT_EQ(request.password(), "pw");
  EXPECT_EQ(request.facebook_id(), "fb");
  EXPECT_EQ(request.google_id(), "g-42");
  EXPECT_EQ(request.apple_id(), "ap");
  EXPECT_EQ(request.name(), "");
}

TEST_F(ServerApiTest, LoginFillsEveryField) {
  api.Login(GameServerAuth::AUTH_TYPE_ACCOUNT, "u-9", "acc", "pw", "fb", "g-42", "ap");
  const auto request = server.Login.LastRequest();
  EXPECT_EQ(request.authtype(), GameServerAuth::AUTH_TYPE_ACCOUNT);
  EXPECT_EQ(request.user_id(), "u-9");
  EXPECT_EQ(request.account(), "acc");
  EXPECT_EQ(request.password(), "pw");
  EXPECT_EQ(request.facebook_id(), "fb");
  EXPECT_EQ(request.google_id(), "g-42");
  EXPECT_EQ(request.apple_id(), "ap");
}

TEST_F(ServerApiTest, AnUnsuccessfulLoginKeepsThePreviousToken) {
  SignIn();
  server.Login.reply.set_success(false);
  // The refused reply carries a usable token on purpose: the success flag must decide whether it
  // is adopted, not the mere presence of a token.
  server.Login.reply.set_token("other-token");
  api.Login(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "", "g-1", "");
  api.GetUserInfo();
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), kToken);

  // Only the flag changes; the reply still holds "other-token", so the different outcome below
  // comes from success alone.
  server.Login.reply.set_success(true);
  api.Login(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "", "g-1", "");
  api.GetUserInfo();
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), "other-token");
}

TEST_F(ServerApiTest, UpdateUserDataSendsTheSessionCountersAndTheConstants) {
  SignIn();
  struct Case {
    uint32_t gems, bombs, stripes, packages, stars;
  };
  // Nothing owned, ordinary counts, and counts at and above 2^31.
  for (const Case c : {Case{0, 0, 0, 0, 0}, Case{120, 3, 2, 1, 45},
                       Case{2147483648u, 4294967295u, 2147483649u, 7, 4000000000u}}) {
    // All five values are set again in every round. The server's default reply carries zero
    // counters, and the facade copies gems and boosts from it into the session even though success
    // is false.
    GamState::G_Gems = c.gems;
    GamState::Item_ColorfulBomb = c.bombs;
    GamState::Item_Stripes = c.stripes;
    GamState::Item_Packages = c.packages;
    GamState::PlayStar = c.stars;
    api.UpdateUserData();
    const auto request = server.UpdateUserData.LastRequest();
    EXPECT_EQ(request.token(), kToken);
    // Compared with the case and not with GamState, since the reply has overwritten the session's
    // gems and boosts by now.
    EXPECT_EQ(request.coin_a(), c.gems);
    EXPECT_EQ(request.item_a(), c.bombs);
    EXPECT_EQ(request.item_b(), c.stripes);
    EXPECT_EQ(request.item_c(), c.packages);
    EXPECT_EQ(request.play_count(), c.stars);
    // These three stay the same in all the cases, so they do not depend on the session counters
    // set above.
    EXPECT_EQ(request.coin_b(), 10u);
    EXPECT_EQ(request.item_d(), 5u);
    EXPECT_EQ(request.item_e(), 5u);
  }
}

// The server owns gems and boosts: whatever a reply that carries the record says, refused or
// not, is what the session holds afterwards.
TEST_F(ServerApiTest, EveryReplyThatCarriesTheRecordReplacesTheSessionCounters) {
  User::GameInfo record;
  record.set_coin_a(3000000000u);  // past 2^31: stays unsigned
  record.set_item_a(4);
  record.set_item_b(5);
  record.set_item_c(6);
  // Generic because UpdateUserData and GetDailyReward have different reply types, both with the
  // four counters as direct fields. The other replies nest a whole GameInfo and can be assigned
  // the record.
  const auto set_counters = [&](auto& reply) {
    reply.set_coin_a(record.coin_a());
    reply.set_item_a(record.item_a());
    reply.set_item_b(record.item_b());
    reply.set_item_c(record.item_c());
  };
  set_counters(server.UpdateUserData.reply);  // success false: a refused upload
  set_counters(server.GetDailyReward.reply);
  server.GetDailyReward.reply.set_success(true);
  // The mission replies below leave success at its default, false, and their record is expected to
  // be taken all the same. For the star pass and stage claims this also means that no mission
  // refresh follows.
  server.GetUserInfo.reply.set_success(true);
  *server.GetUserInfo.reply.mutable_data()->mutable_info_data() = record;
  *server.GetMissionStarPass.reply.mutable_game_info() = record;
  *server.GetMissionRewardStage.reply.mutable_game_info() = record;
  *server.GetMissionDailyLoginReward.reply.mutable_game_info() = record;
  *server.GetMissionSevenDayLogin.reply.mutable_game_info() = record;
  *server.GetMissionRewardInviteFriend.reply.mutable_game_info() = record;
  *server.GetMissionDailyViewAds.reply.mutable_game_info() = record;
  // The wrappers give calls with different reply types one signature, so a single loop can check
  // them all; the name tells which one failed.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"UpdateUserData", [&] { api.UpdateUserData(); }},
      {"GetDailyRewardReply", [&] { api.GetDailyRewardReply(); }},
      {"GetUserInfo", [&] { api.GetUserInfo(); }},
      {"GetMissionStarPass", [&] { api.GetMissionStarPass(); }},
      {"GetMissionRewardStage", [&] { api.GetMissionRewardStage(); }},
      {"GetMissionDailyLoginReward", [&] { api.GetMissionDailyLoginReward(); }},
      {"GetMissionSevenDayLogin", [&] { api.GetMissionSevenDayLogin(); }},
      {"GetMissionRewardInviteFriend", [&] { api.GetMissionRewardInviteFriend(); }},
      {"GetMissionDailyViewAds", [&] { api.GetMissionDailyViewAds(); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // The counters start each round at values the record does not have (30 against 3000000000, and
    // 1 against 4, 5 and 6). Without this, a call that changes nothing would pass on what the call
    // before it left.
    GamState::G_Gems = 30;
    GamState::Item_ColorfulBomb = GamState::Item_Stripes = GamState::Item_Packages = 1;
    call();
    EXPECT_EQ(GamState::G_Gems, record.coin_a());
    EXPECT_EQ(GamState::Item_ColorfulBomb, 4u);
    EXPECT_EQ(GamState::Item_Stripes, 5u);
    EXPECT_EQ(GamState::Item_Packages, 6u);
  }
}

TEST_F(ServerApiTest, StageAchievementAndFriendRequestsCarryTheirArguments) {
  SignIn();
  api.SetStageInfo(12, 3450, 3);
  // A negative id checks that the achievement id travels as a signed number.
  api.SetAchievement(-4, true);
  // An empty list is still sent as a request, with the token and no ids.
  api.SetMissionInviteFriendProgress({});
  const auto stage = server.SetStageInfo.LastRequest();
  EXPECT_EQ(stage.token(), kToken);
  EXPECT_EQ(stage.stage_num(), 12u);
  EXPECT_EQ(stage.score(), 3450u);
  EXPECT_EQ(stage.star_count(), 3u);
  EXPECT_EQ(server.SetAchievement.LastRequest().achievement_id(), -4);
  EXPECT_TRUE(server.SetAchievement.LastRequest().is_done());
  const auto noFriends = server.SetMissionInviteFriendProgress.LastRequest();
  EXPECT_EQ(noFriends.token(), kToken);
  EXPECT_THAT(noFriends.friend_id_list(), IsEmpty());

  // The ids are deliberately out of order, so a facade that sorted them would fail; the list has
  // to arrive as it was given.
  api.SetMissionInviteFriendProgress({"f-2", "f-1", "f-3"});
  EXPECT_THAT(server.SetMissionInviteFriendProgress.LastRequest().friend_id_list(),
              ElementsAre("f-2", "f-1", "f-3"));
}

TEST_F(ServerApiTest, EveryTokenOnlyCallReachesItsOwnServerMethod) {
  api.Echo("hello world");
  api.GetUserRankList();
  api.GetDailyRewardReply();
  api.GetMissionRewardInviteFriend();
  api.GetMissionDailyViewAds();
  api.GetMissionDailyLoginReward();
  api.GetMissionSevenDayLogin();
  // ElementsAre wants exactly these calls in this order, so an extra refresh would fail too.
  // GetDailyRewardReply is the facade's name for the server method GetDailyReward.
  EXPECT_THAT(server.Calls(), ElementsAre("Echo", "GetUserRankList", "GetDailyReward",
                                          "GetMissionRewardInviteFriend", "GetMissionDailyViewAds",
                                          "GetMissionDailyLoginReward", "GetMissionSevenDayLogin"));
  EXPECT_EQ(server.Echo.LastRequest().msg(), "hello world");
}

// ---- Chained refreshes --------------------------------------------------------------------

TEST_F(ServerApiTest, ASuccessfulStageResultRefreshesMissionsThenRanking) {
  server.SetStageInfo.reply.set_success(true);
  api.SetStageInfo(3, 100, 1);
  // The refreshes belong to the one SetStageInfo call: by the time it returns, both have already
  // reached the server, missions first.
  EXPECT_THAT(server.Calls(), ElementsAre("SetStageInfo", "GetMissionInfo", "GetUserRankList"));
}

// These are the three calls that fetch more data after a success, so each would add entries to the
// list if the flag were ignored.
TEST_F(ServerApiTest, RefusedClaimsAndStageResultsRefreshNothing) {
  server.SetStageInfo.reply.set_success(false);
  server.GetMissionStarPass.reply.set_success(false);
  server.GetMissionRewardStage.reply.set_success(false);
  api.SetStageInfo(3, 100, 1);
  api.GetMissionStarPass();
  api.GetMissionRewardStage();
  EXPECT_THAT(server.Calls(),
              ElementsAre("SetStageInfo", "GetMissionStarPass", "GetMissionRewardStage"));
}

TEST_F(ServerApiTest, SuccessfulStarPassAndStageClaimsRefetchTheMissionRecord) {
  server.GetMissionStarPass.reply.set_success(true);
  server.GetMissionRewardStage.reply.set_success(true);
  server.GetMissionInfo.reply.set_success(true);
  server.GetMissionInfo.reply.mutable_star_pass()->set_current_step(4);
  api.GetMissionStarPass();
  api.GetMissionRewardStage();
  // Each claim is followed by its own refetch. Two claims in a row therefore give four calls, not
  // three with one shared refresh at the end.
  EXPECT_THAT(server.Calls(), ElementsAre("GetMissionStarPass", "GetMissionInfo",
                                          "GetMissionRewardStage", "GetMissionInfo"));
  // ASSERT and not EXPECT, because the next line dereferences the optional, which is undefined
  // when it is empty.
  ASSERT_TRUE(GameMessages::GameMission.has_value());
  EXPECT_EQ(GameMessages::GameMission->star_pass().current_step(), 4);
}

// ---- What replies do to the session --------------------------------------------------------

TEST_F(ServerApiTest, GetMissionInfoReplacesTheCachedRecord) {
  EXPECT_FALSE(GameMessages::GameMission.has_value());
  server.GetMissionInfo.reply.mutable_stage()->set_current_step(2);
  api.GetMissionInfo();
  // The second reply has no stage. Merging it into the cached record would keep the stage of the
  // first one, so has_stage() being false below shows a full replacement.
  server.GetMissionInfo.reply.Clear();
  server.GetMissionInfo.reply.set_success(true);
  api.GetMissionInfo();
  ASSERT_TRUE(GameMessages::GameMission.has_value());
  EXPECT_TRUE(GameMessages::GameMission->success());
  EXPECT_FALSE(GameMessages::GameMission->has_stage());
}

TEST_F(ServerApiTest, TheRankingSetsTheStarTotalOnlyFromANonZeroUserRank) {
  struct Case {
    const char* name;
    bool hasUserRank;
    uint32_t total;
    uint32_t expected;
  };
  // The total starts at 77 in each case. Without a user rank, or with a total of 0, it stays 77; a
  // total of 120 replaces it, and 2147483648 must come through without turning negative or being
  // cut.
  for (const Case c :
       {Case{"no user rank", false, 0, 77}, Case{"total 0", true, 0, 77},
        Case{"total 120", true, 120, 120}, Case{"total 2^31", true, 2147483648u, 2147483648u}}) {
    SCOPED_TRACE(c.name);
    GamState::PlayStar = 77;
    // Without Clear() the entries would pile up in rank_list, and the user rank of one case would
    // leak into the next.
    server.GetUserRankList.reply.Clear();
    // A decoy: 500 belongs to an entry of the list and must never become the player's own total.
    server.GetUserRankList.reply.add_rank_list()->set_total_count(500);
    // mutable_user_rank() makes the submessage present even when its total is 0, so "total 0" and
    // "no user rank" are different replies that must lead to the same result.
    if (c.hasUserRank) server.GetUserRankList.reply.mutable_user_rank()->set_total_count(c.total);
    api.GetUserRankList();
    EXPECT_EQ(GamState::PlayStar, c.expected);
    ASSERT_TRUE(GamState::rankData.has_value());
    EXPECT_EQ(GamState::rankData->rank_list_size(), 1);
  }
}

TEST_F(ServerApiTest, LoginRewardsSetTheGemsFromGameInfoWhateverSuccessSays) {
  struct Case {
    const char* name;
    bool success;
    bool hasGameInfo;
    uint32_t coinA;
    uint32_t expected;
  };
  // What counts is whether game_info is present, neither the success flag nor the amount. From 90
  // gems, a refused reply with 40 gives 40 and a granted one with 0 gives 0, while a reply without
  // game_info leaves 90.
  const Case cases[] = {{"granted", true, true, 250, 250},
                        {"refused, game info present", false, true, 40, 40},
                        {"granted, zero gems", true, true, 0, 0},
                        {"no game info", true, false, 0, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& daily = server.GetMissionDailyLoginReward.reply;
    auto& seven = server.GetMissionSevenDayLogin.reply;
    // Clear() also removes game_info. Setting its coins to 0 would not do, since the last case
    // needs the submessage to be absent.
    daily.Clear();
    seven.Clear();
    daily.set_success(c.success);
    seven.set_success(c.success);
    if (c.hasGameInfo) {
      daily.mutable_game_info()->set_coin_a(c.coinA);
      seven.mutable_game_info()->set_coin_a(c.coinA);
    }
    GamState::G_Gems = 90;
    api.GetMissionDailyLoginReward();
    EXPECT_EQ(GamState::G_Gems, c.expected);
    // Back to 90, so the second call is judged by its own reply and not by what the daily reward
    // has just stored.
    GamState::G_Gems = 90;
    api.GetMissionSevenDayLogin();
    EXPECT_EQ(GamState::G_Gems, c.expected);
  }
}

// ---- Log lines -----------------------------------------------------------------------------

TEST_F(ServerApiTest, RepliesAreLoggedAsLabelAndProto3Json) {
  // In proto3 JSON, names turn into lowerCamelCase, so star_count appears as starCount in the
  // expected line.
  auto* stage = server.GetUserInfo.reply.mutable_data()->add_stagelist();
  stage->set_stagenum(5);
  stage->set_star_count(2);
  server.GetUserInfo.reply.set_success(true);
  server.SetStageInfo.reply.set_success(false);
  api.GetUserInfo();
  api.SetStageInfo(1, 2, 3);
  api.UpdateUserData();
  api.GetMissionInfo();
  EXPECT_TRUE(log.Contains(
      R"(GetUserInfoReply: {"success":true,"data":{"stageList":[{"stageNum":5,"starCount":2}]}})"));
  // Proto3 JSON leaves out fields that hold their default, so a reply with success false prints as
  // an empty object.
  EXPECT_TRUE(log.Contains("SetStageInfoReply: {}"));
  EXPECT_TRUE(log.Contains("UpdateUserDataReply: {}"));
  // This label has no "Reply" at its end, unlike the three above; the log text is matched
  // literally.
  EXPECT_TRUE(log.Contains("GetMissionInfo: {}"));
}

TEST_F(ServerApiTest, TheSessionTokenNeverReachesTheLog) {
  SignIn();
  // Now the Login reply carries the token as well, so both replies that can hold it pass through
  // the logging.
  server.Login.reply = server.Register.reply;
  // With success set here and on the star pass, the chained refreshes run too and their log lines
  // are part of the check.
  server.SetStageInfo.reply.set_success(true);
  server.GetMissionStarPass.reply.set_success(true);
  api.Login(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "", "g-1", "");
  api.GetUserInfo();
  api.SetStageInfo(1, 1, 1);
  api.UpdateUserData();
  api.GetDailyRewardReply();
  api.GetMissionDailyLoginReward();
  api.GetMissionSevenDayLogin();
  api.GetMissionStarPass();
  api.GetMissionRewardStage();
  // A count of zero proves nothing if the capture recorded no lines, so that is ruled out first.
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.Count(kToken), 0);
}

// ---- Failures ------------------------------------------------------------------------------

TEST_F(ServerApiTest, AnErrorStatusRaisesItsCodeAndDetailAndChangesNothing) {
  SignIn();
  GamState::G_Gems = 15;
  server.GetMissionDailyLoginReward.status =
      grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "token expired");
  try {
    api.GetMissionDailyLoginReward();
    // FAIL() records a failure and returns from the test; it is reached only when the call did not
    // throw.
    FAIL() << "expected a ServerError";
  } catch (const ServerError& error) {
    EXPECT_EQ(error.call(), "GetMissionDailyLoginReward");
    EXPECT_EQ(error.code(), grpc::StatusCode::PERMISSION_DENIED);
    EXPECT_EQ(error.detail(), "token expired");
    // The text is built from the call's name, the status name with its number, and the server's
    // detail, so this pins the whole format.
    EXPECT_STREQ(
        error.what(),
        "ServerApi.GetMissionDailyLoginReward failed: PERMISSION_DENIED (7): token expired");
  }
  EXPECT_EQ(GamState::G_Gems, 15u);
  // A failed Register must not drop the session that already exists: the GetUserInfo below still
  // carries the token from SignIn().
  server.Register.status = grpc::Status(grpc::StatusCode::INTERNAL, "");
  EXPECT_THROW(api.Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "g", ""), ServerError);
  api.GetUserInfo();
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), kToken);
}

TEST_F(ServerApiTest, AFailedRefreshLeavesTheStageResultSentAndRaises) {
  server.SetStageInfo.reply.set_success(true);
  server.GetMissionInfo.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "");
  // The error comes from the chained GetMissionInfo, not from the stage result, which the server
  // has already accepted. The ranking refresh is never reached, so the list below ends after two
  // calls.
  EXPECT_THROW(api.SetStageInfo(2, 10, 1), ServerError);
  EXPECT_THAT(server.Calls(), ElementsAre("SetStageInfo", "GetMissionInfo"));
}

TEST(ServerApiInit, ACallBeforeInitRaisesAClearErrorInsteadOfCrashing) {
  ServerApi api(SettingsFor("127.0.0.1:1"));
  EXPECT_FALSE(api.isInit());
  try {
    // The code checked below tells the two failures apart: FAILED_PRECONDITION means that the
    // facade itself refused, whereas an attempt to reach an absent server would give UNAVAILABLE.
    api.GetUserInfo();
    FAIL() << "expected a ServerError";
  } catch (const ServerError& error) {
    EXPECT_EQ(error.code(), grpc::StatusCode::FAILED_PRECONDITION);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("Init"));
  }
}

TEST(ServerApiInit, InstanceIsTheLiveFacadeAndInitRunsOnce) {
  {
    // The inner block ends the facade's life before the last check, which expects Instance to be
    // null again.
    ServerApi api(SettingsFor("127.0.0.1:1"));
    EXPECT_EQ(ServerApi::Instance, &api);
    api.Init();
    api.Init();
    EXPECT_TRUE(api.isInit());
    EXPECT_EQ(api.url(), "127.0.0.1:1");
  }
  EXPECT_EQ(ServerApi::Instance, nullptr);
}

TEST(ServerApiDown, AServerThatIsDownRaisesUnavailable) {
  ServerApi api(SettingsFor(testing_server::UnusedLoopbackAddress()));
  api.Init();
  try {
    api.Echo("hello world");
    FAIL() << "expected a ServerError";
  } catch (const ServerError& error) {
    EXPECT_EQ(error.code(), grpc::StatusCode::UNAVAILABLE);
  }
}

TEST(ServerApiDeadline, AServerThatNeverAnswersEndsTheCallAtTheDeadline) {
  testing_server::SilentGameServer silent;
  ServerSettings settings = SettingsFor(silent.address());
  // Short, so that the test ends quickly, and set before the facade is built from these settings.
  settings.deadline = std::chrono::milliseconds(200);
  ServerApi api(settings);
  api.Init();
  try {
    api.GetUserInfo();
    FAIL() << "expected a ServerError";
  } catch (const ServerError& error) {
    EXPECT_EQ(error.code(), grpc::StatusCode::DEADLINE_EXCEEDED);
  }
}

// ---- Generated bases and paths -------------------------------------------------------------

// Overrides Login only; every other method keeps the generated default.
class LoginOnlyAuth final : public GameServer::GameAuthServices::Service {
  grpc::Status Login(grpc::ServerContext*, const GameServerAuth::LoginRequest*,
                     GameServerAuth::GameServerAuthReply* reply) override {
    reply->set_success(true);
    return grpc::Status::OK;
  }
};

TEST(ServerBases, AMethodLeftUnimplementedAnswersUnimplementedWithAnEmptyDetail) {
  // Declared before the server that uses it, so it is destroyed after it.
  LoginOnlyAuth service;
  int port = 0;
  // Fills in port, so it has to run before the address is put together on the next line.
  auto server = testing_server::StartLoopbackServer(&service, &port);
  ServerApi api(SettingsFor("127.0.0.1:" + std::to_string(port)));
  api.Init();
  EXPECT_TRUE(api.Login(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "", "g", "").success());
  try {
    api.Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "g", "");
    FAIL() << "expected a ServerError";
  } catch (const ServerError& error) {
    EXPECT_EQ(error.code(), grpc::StatusCode::UNIMPLEMENTED);
    // Pins the number that travels on the wire as well as the enum name.
    EXPECT_EQ(static_cast<int>(error.code()), 12);
    EXPECT_EQ(error.detail(), "");
  }
  server->Shutdown();
}

// Calls a method by its wire path with an empty request and returns the status.
grpc::Status CallPath(const std::shared_ptr<grpc::Channel>& channel, const std::string& path) {
  grpc::GenericStub stub(channel);
  grpc::ClientContext context;
  // Bounds the wait below: a call that gets no answer ends at the deadline, the callback runs with
  // that status, and the function returns.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  grpc::Slice empty("");  // an all-default request encodes to zero bytes
  grpc::ByteBuffer request(&empty, 1);
  grpc::ByteBuffer reply;
  grpc::Status status;
  // The callback may run on another thread and refers to these locals, so the function must not
  // return before done is set.
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  stub.UnaryCall(&context, path, grpc::StubOptions(), &request, &reply, [&](grpc::Status s) {
    std::lock_guard lock(mutex);
    status = std::move(s);
    done = true;
    // Notified with the lock still held. The waiter cannot leave wait() until the lock is
    // released, so done_changed is not destroyed while notify_all() is still using it.
    done_changed.notify_all();
  });
  std::unique_lock lock(mutex);
  // The predicate covers a callback that finished before this line, as well as spurious wake-ups.
  done_changed.wait(lock, [&] { return done; });
  return status;
}

TEST(ServerBases, MethodPathsArePackageQualifiedAndCaseSensitive) {
  FakeGameServer server;
  auto channel = grpc::CreateChannel(server.address(), grpc::InsecureChannelCredentials());
  EXPECT_TRUE(CallPath(channel, "/GameServer.MissionServices/GetMissionStarPass").ok());
  EXPECT_TRUE(CallPath(channel, "/GameServer.GamePlayServices/GetDailyReward").ok());
  // In turn: everything in lower case, a lower-case first letter in the method, the package left
  // out, and the facade's method name in place of the server's.
  for (const char* wrong :
       {"/gameserver.missionservices/getmissionstarpass",
        "/GameServer.MissionServices/getMissionStarPass", "/MissionServices/GetMissionStarPass",
        "/GameServer.GamePlayServices/GetDailyRewardReply"}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(CallPath(channel, wrong).error_code(), grpc::StatusCode::UNIMPLEMENTED);
  }
  // One call, from the correct path above; no wrong spelling was routed to the handler.
  EXPECT_EQ(server.GetMissionStarPass.CallCount(), 1u);
}

}  // namespace

// ---- Session renewal --------------------------------------------------------------------------

// The server accepts only `kRenewed`: every older token is answered UNAUTHENTICATED.
constexpr const char* kRenewed = "token-renewed";

// Installed as a fake method's answer, so the outcome depends on the token in each request. Both
// kToken and the empty token are refused.
grpc::Status OnlyRenewedToken(const User::GetUserInfoReq& request, User::GetUserInfoReply* reply) {
  if (request.token() != kRenewed) return {grpc::StatusCode::UNAUTHENTICATED, "session expired"};
  reply->set_success(true);
  return grpc::Status::OK;
}

TEST_F(ServerApiTest, AnExpiredSessionSignsInAgainOnceAndTheCallIsRetried) {
  SignIn();
  server.Login.reply.set_success(true);
  server.Login.reply.set_token(kRenewed);
  // One call now takes three steps: GetUserInfo with kToken is refused, Login brings kRenewed, and
  // GetUserInfo is sent again with it. Hence one Login and two GetUserInfo calls below.
  server.GetUserInfo.answer = OnlyRenewedToken;
  EXPECT_TRUE(api.GetUserInfo().success());
  // The renewal logs in as the registration did, with the user id the server gave.
  ASSERT_EQ(server.Login.CallCount(), 1u);
  EXPECT_EQ(server.Login.LastRequest().user_id(), "u-1");
  EXPECT_EQ(server.Login.LastRequest().google_id(), "g-1");
  EXPECT_EQ(server.Login.LastRequest().authtype(), GameServerAuth::AUTH_TYPE_GOOGLE);
  EXPECT_EQ(server.GetUserInfo.CallCount(), 2u);
  // Later calls carry the new token without another sign-in.
  api.GetUserInfo();
  EXPECT_EQ(server.Login.CallCount(), 1u);
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), kRenewed);
  EXPECT_FALSE(log.Contains(kRenewed));
}

TEST_F(ServerApiTest, ARefusedRenewalOrNoEarlierSignInRaisesUnauthenticatedAfterOneTry) {
  server.GetUserInfo.answer = OnlyRenewedToken;
  // No sign-in yet: nothing to renew with, the call fails at once.
  try {
    api.GetUserInfo();
    FAIL() << "expected a ServerError";
  } catch (const ServerError& error) {
    EXPECT_EQ(error.code(), grpc::StatusCode::UNAUTHENTICATED);
  }
  EXPECT_EQ(server.Login.CallCount(), 0u);
  // A renewal the server refuses: one sign-in, no retry, the call's own error.
  SignIn();
  server.Login.reply.set_success(false);
  try {
    api.GetUserInfo();
    FAIL() << "expected a ServerError";
  } catch (const ServerError& error) {
    // The caller sees the failure of the call it made, not that of the sign-in attempted on its
    // behalf.
    EXPECT_EQ(error.call(), "GetUserInfo");
    EXPECT_EQ(error.code(), grpc::StatusCode::UNAUTHENTICATED);
  }
  EXPECT_EQ(server.Login.CallCount(), 1u);
  // One request from before the sign-in and one after it; a retry following the refused renewal
  // would make three.
  EXPECT_EQ(server.GetUserInfo.CallCount(), 2u);
}

// ---- Asynchronous calls ---------------------------------------------------------------------

// Holds the server's answers until the test lets them go.
class Gate {
 public:
  // Returns at once if the gate is already open, so it does not matter whether Wait() or Open()
  // comes first. A gate never closes again.
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

constexpr float kFrame = 1.0f / 60.0f;

// Runs frames until `done` holds; a bound in frames only keeps a broken call from hanging.
void RunFramesUntil(const std::function<bool()>& done) {
  // The condition is checked before each frame, so no frame runs if it already holds. Reaching the
  // bound returns silently, which is why a caller has to check the outcome itself.
  for (int i = 0; i < 1'000'000 && !done(); ++i) engine::FrameLoop::RunFrame(kFrame);
}

// A call made from the frame loop never stops it: the frames go on while the server holds its
// answer, and the answer (with what it changes in the session) is handled on the frame thread
// in a later frame.
TEST_F(ServerApiTest, AnAsynchronousCallIsAnsweredOnTheFrameThreadInALaterFrame) {
  Gate gate;
  // The handler blocks on the server's side, so the call stays in flight for exactly as long as
  // the test wants.
  server.GetUserInfo.answer = [&gate](const User::GetUserInfoReq&, User::GetUserInfoReply* reply) {
    gate.Wait();
    reply->set_success(true);
    reply->mutable_data()->mutable_info_data()->set_coin_a(42);
    return grpc::Status::OK;
  };
  const uint64_t startFrame = engine::Time::frameCount();
  // Empty until the callback has run, so it serves as the "answered" flag as well as the frame
  // number.
  std::optional<uint64_t> answeredFrame;
  std::thread::id answeredOn;
  api.GetUserInfo([&](const CallResult<User::GetUserInfoReply>& answer) {
    EXPECT_TRUE(answer.ok());
    EXPECT_EQ(GamState::G_Gems, 42u) << "the facade took the record before the caller";
    answeredFrame = engine::Time::frameCount();
    answeredOn = std::this_thread::get_id();
  });
  for (int i = 0; i < 10; ++i) engine::FrameLoop::RunFrame(kFrame);
  EXPECT_FALSE(answeredFrame) << "the server holds its answer; the frames go on";
  EXPECT_EQ(GamState::G_Gems, 0u);
  EXPECT_EQ(api.callsInFlight(), 1u);
  gate.Open();
  RunFramesUntil([&] { return answeredFrame.has_value(); });
  ASSERT_TRUE(answeredFrame);
  // Ten frames ran while the gate was closed. If startFrame was 100, the answer has to come in
  // frame 111 or later.
  EXPECT_GT(*answeredFrame, startFrame + 10);
  // The test drives RunFrame() itself, so its own thread is the frame thread.
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
  EXPECT_EQ(api.callsInFlight(), 0u);
}

// The asynchronous form fails as the blocking one raises: the error comes as the answer, and
// an expired session is renewed on the way.
TEST_F(ServerApiTest, AnAsynchronousCallAnswersItsErrorAndRenewsAnExpiredSession) {
  std::optional<CallResult<User::GetUserInfoReply>> answered;
  // Copies the answer, because the reference it gets is only a parameter of the callback while the
  // checks run later.
  const auto keep = [&](const CallResult<User::GetUserInfoReply>& answer) { answered = answer; };
  server.GetUserInfo.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "down");
  api.GetUserInfo(keep);
  // No frames are run here; the test relies on this call to have the answer delivered before it
  // returns.
  api.WaitForAnswers();
  ASSERT_TRUE(answered && answered->error);
  EXPECT_EQ(answered->error->call(), "GetUserInfo");
  EXPECT_EQ(answered->error->code(), grpc::StatusCode::UNAVAILABLE);

  server.GetUserInfo.status = grpc::Status::OK;
  SignIn();
  server.Login.reply.set_success(true);
  server.Login.reply.set_token(kRenewed);
  server.GetUserInfo.answer = OnlyRenewedToken;
  api.GetUserInfo(keep);
  api.WaitForAnswers();
  ASSERT_TRUE(answered);
  // The optional still held the UNAVAILABLE answer from the first part, so ok() can be true only
  // if the new answer replaced it.
  EXPECT_TRUE(answered->ok());
  EXPECT_EQ(server.Login.CallCount(), 1u);
  EXPECT_EQ(server.GetUserInfo.LastRequest().token(), kRenewed);

  ServerApi uninitialised(SettingsFor(server.address()));
  // Nothing is thrown here: the missing Init() reaches the callback as an error, with the same
  // code that the blocking form raises.
  uninitialised.GetUserInfo(keep);
  uninitialised.WaitForAnswers();
  ASSERT_TRUE(answered && answered->error);
  EXPECT_EQ(answered->error->code(), grpc::StatusCode::FAILED_PRECONDITION);
}

// Chained refreshes come before the answer of the call they follow.
TEST_F(ServerApiTest, AnAsynchronousStageResultAnswersAfterItsRefreshes) {
  server.SetStageInfo.reply.set_success(true);
  bool answered = false;
  api.SetStageInfo(3, 100, 1, [&](const CallResult<User::SetStageInfoReply>& answer) {
    EXPECT_TRUE(answer.ok());
    // The mission record is already cached when the callback runs, so a caller can read the
    // refreshed session from inside it.
    EXPECT_TRUE(GameMessages::GameMission.has_value());
    answered = true;
  });
  api.WaitForAnswers();
  EXPECT_TRUE(answered);
  EXPECT_THAT(server.Calls(), ElementsAre("SetStageInfo", "GetMissionInfo", "GetUserRankList"));
}

// The facade goes while a call waits for a server that never answers: the call is cancelled
// and its answer dropped, and nothing waits for the deadline.
TEST(ServerApiAsync, AFacadeThatGoesCancelsItsCallInFlight) {
  // Declared before the server, so it outlives the handler that waits on it.
  Gate gate;
  FakeGameServer server;
  server.GetUserInfo.answer = [&gate](const User::GetUserInfoReq&, User::GetUserInfoReply*) {
    gate.Wait();
    return grpc::Status::OK;
  };
  // Lives outside the inner block because the callback refers to it and the facade is destroyed
  // first.
  bool answered = false;
  {
    ServerApi api(SettingsFor(server.address()));
    api.Init();
    api.GetUserInfo([&](const auto&) { answered = true; });
    // Waits until the request has reached the server; otherwise the facade might go before the
    // call was really in flight.
    RunFramesUntil([&] { return server.GetUserInfo.CallCount() == 1; });
  }
  EXPECT_FALSE(answered);
  // The handler is still blocked in Wait() although the client has gone. Opening the gate lets it
  // return, so it does not hold up the server's destruction at the end of the test.
  gate.Open();
}

}  // namespace prismdrop
