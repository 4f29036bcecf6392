// The services end to end over gRPC, against SQLite and against PostgreSQL: sign-up and sign-in,
// session checks, the user record, stage results, the ranking, economy uploads, achievements.
#include <gtest/gtest.h>

#include "server/game_play_service.h"
#include "server/testing/backends.h"

namespace prismdrop::server::testing {
namespace {

using Auth = ::GameServer::GameAuthServices::Stub;
using Play = ::GameServer::GamePlayServices::Stub;

class ServiceTest : public ::testing::TestWithParam<const char*> {
 protected:
  ServiceTest() : storage_(GetParam()), server_(storage_.address()) {}

  ::User::GetUserInfoReply UserInfo(const std::string& token) {
    return Invoke(*server_.play, &Play::GetUserInfo, WithToken<::User::GetUserInfoReq>(token));
  }
  bool SetStage(const std::string& token, uint32_t stage, uint32_t score, uint32_t stars) {
    ::User::SetStageInfoReq request;
    request.set_token(token);
    request.set_stage_num(stage);
    request.set_score(score);
    request.set_star_count(stars);
    return Invoke(*server_.play, &Play::SetStageInfo, request).success();
  }
  ::User::GetUserRankListReply Ranking(const std::string& token) {
    return Invoke(*server_.play, &Play::GetUserRankList,
                  WithToken<::User::GetUserRankListReq>(token));
  }
  ::User::UpdateUserDataReply Upload(const std::string& token, uint32_t gems, uint32_t bombs,
                                     uint32_t stripes, uint32_t packages) {
    // The game's upload: its own counters and the constants it sends for the others.
    ::User::UpdateUserDataReq request;
    request.set_token(token);
    request.set_play_count(999);
    request.set_coin_a(gems);
    request.set_coin_b(10);
    request.set_item_a(bombs);
    request.set_item_b(stripes);
    request.set_item_c(packages);
    request.set_item_d(5);
    request.set_item_e(5);
    return Invoke(*server_.play, &Play::UpdateUserData, request);
  }

  BackendStorage storage_;
  TestServer server_;
};

GameServerAuth::GameServerAuthReply Login(Auth& auth, const GameServerAuth::LoginRequest& request) {
  return Invoke(auth, &Auth::Login, request);
}

TEST_P(ServiceTest, GoogleSignUpAndSignIn) {
  const auto first = server_.RegisterGoogle("g-player-1");
  EXPECT_FALSE(first.user_id().empty());
  EXPECT_EQ(first.token().size(), 64u);
  EXPECT_EQ(first.expires_in(), "2592000");  // 30 days in seconds

  // A reinstalled game registers again and gets the same player back, with a new token.
  const auto again = server_.RegisterGoogle("g-player-1");
  EXPECT_EQ(again.user_id(), first.user_id());
  EXPECT_NE(again.token(), first.token());

  GameServerAuth::LoginRequest login;
  login.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  login.set_google_id("g-player-1");
  const auto signed_in = Login(*server_.auth, login);
  EXPECT_TRUE(signed_in.success());
  EXPECT_EQ(signed_in.user_id(), first.user_id());
  // Every token issued stays valid.
  for (const std::string& token : {first.token(), again.token(), signed_in.token()}) {
    EXPECT_TRUE(UserInfo(token).success());
  }

  login.set_google_id("g-nobody");
  const auto unknown = Login(*server_.auth, login);
  EXPECT_FALSE(unknown.success());
  EXPECT_EQ(unknown.user_id(), "");
  EXPECT_EQ(unknown.token(), "");

  // A user id that is sent must be the player's own.
  login.set_google_id("g-player-1");
  login.set_user_id(first.user_id() + "0");
  EXPECT_FALSE(Login(*server_.auth, login).success());
  login.set_user_id(first.user_id());
  EXPECT_TRUE(Login(*server_.auth, login).success());
}

TEST_P(ServiceTest, RefusesBadIdentitiesAndOtherSignInTypes) {
  struct Case {
    const char* what;
    GameServerAuth::EAuthType type;
    std::string google_id;
    std::string account;
    std::string password;
    std::string facebook_id;
  };
  const Case cases[] = {
      {"empty google id", GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", ""},
      {"129 characters", GameServerAuth::AUTH_TYPE_GOOGLE, std::string(129, 'g'), "", "", ""},
      {"control character", GameServerAuth::AUTH_TYPE_GOOGLE, "g\n1", "", "", ""},
      {"not ASCII", GameServerAuth::AUTH_TYPE_GOOGLE, "g\xc3\xa9", "", "", ""},
      {"google with a password", GameServerAuth::AUTH_TYPE_GOOGLE, "g1", "", "secret-pass", ""},
      {"guest", GameServerAuth::AUTH_TYPE_GUEST, "g1", "", "", ""},
      {"facebook", GameServerAuth::AUTH_TYPE_FACEBOOK, "", "", "", "fb1"},
      {"apple", GameServerAuth::AUTH_TYPE_APPLE, "", "", "", ""},
      {"short password", GameServerAuth::AUTH_TYPE_ACCOUNT, "", "ann", "short", ""},
      {"bad account name", GameServerAuth::AUTH_TYPE_ACCOUNT, "", "a b", "long enough", ""},
  };
  for (const Case& c : cases) {
    GameServerAuth::RegisterRequest request;
    request.set_authtype(c.type);
    request.set_google_id(c.google_id);
    request.set_account(c.account);
    request.set_password(c.password);
    request.set_facebook_id(c.facebook_id);
    const auto reply = Invoke(*server_.auth, &Auth::Register, request);
    EXPECT_FALSE(reply.success()) << c.what;
    EXPECT_EQ(reply.token(), "") << c.what;
  }
  // 128 printable characters are fine.
  server_.RegisterGoogle(std::string(128, '~'));
}

TEST_P(ServiceTest, AccountsWithPasswords) {
  GameServerAuth::RegisterRequest sign_up;
  sign_up.set_authtype(GameServerAuth::AUTH_TYPE_ACCOUNT);
  sign_up.set_account("ann@example.org");
  sign_up.set_password("correct horse");
  const auto created = Invoke(*server_.auth, &Auth::Register, sign_up);
  ASSERT_TRUE(created.success());
  EXPECT_FALSE(Invoke(*server_.auth, &Auth::Register, sign_up).success());  // name taken

  GameServerAuth::LoginRequest login;
  login.set_authtype(GameServerAuth::AUTH_TYPE_ACCOUNT);
  login.set_account("ann@example.org");
  login.set_password("correct horse");
  const auto signed_in = Login(*server_.auth, login);
  EXPECT_TRUE(signed_in.success());
  EXPECT_EQ(signed_in.user_id(), created.user_id());
  EXPECT_EQ(UserInfo(signed_in.token()).data().account(), "ann@example.org");

  login.set_password("correct horsE");
  EXPECT_FALSE(Login(*server_.auth, login).success());
  login.set_account("bob@example.org");
  login.set_password("correct horse");
  EXPECT_FALSE(Login(*server_.auth, login).success());

  // The password is kept only as an Argon2id string.
  const auto user = server_.store().FindUserByAccount("ann@example.org");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->password_hash.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(user->password_hash.find("correct horse"), std::string::npos);
}

TEST_P(ServiceTest, EveryTokenMethodRefusesMissingUnknownAndExpiredTokens) {
  const std::string valid = server_.NewPlayerToken("g-tokens");
  const std::string unknown(64, 'a');
  for (const std::string& token : {std::string(), std::string("abc"), unknown, valid}) {
    const bool expect_ok = token == valid;
    grpc::Status status;
    Invoke(*server_.play, &Play::GetUserInfo, WithToken<::User::GetUserInfoReq>(token), &status);
    EXPECT_EQ(status.ok(), expect_ok);
    if (!expect_ok) {
      EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    }
  }
  // Past its lifetime the token is refused by every method that carries one.
  server_.Advance(30 * kDayMicros + 1);
  const std::string methods[] = {
      "GamePlayServices/GetUserInfo",
      "GamePlayServices/SetStageInfo",
      "GamePlayServices/GetUserRankList",
      "GamePlayServices/GetAchievement",
      "GamePlayServices/UpdateUserData",
      "GamePlayServices/SetAchievement",
      "GamePlayServices/GetDailyReward",
      "MissionServices/GetMissionInfo",
      "MissionServices/GetMissionRewardStage",
      "MissionServices/GetMissionRewardInviteFriend",
      "MissionServices/SetMissionInviteFriendProgress",
      "MissionServices/GetMissionStarPass",
      "MissionServices/GetMissionSevenDayLogin",
      "MissionServices/GetMissionDailyLoginReward",
      "MissionServices/GetMissionDailyViewAds",
  };
  // Every token-carrying request has the token as field 1.
  const std::string payload = std::string("\x0a\x40", 2) + valid;
  for (const std::string& method : methods) {
    const RawReply reply = RawUnaryCall(server_.channel, "/GameServer." + method, payload);
    EXPECT_EQ(reply.status.error_code(), grpc::StatusCode::UNAUTHENTICATED) << method;
  }
}

TEST_P(ServiceTest, UserRecordAndStageResults) {
  const std::string token = server_.NewPlayerToken("g-stages");
  auto info = UserInfo(token);
  ASSERT_TRUE(info.success());
  EXPECT_EQ(info.data().player_name().rfind("Player", 0), 0u);
  EXPECT_EQ(info.data().stagelist_size(), 0);
  EXPECT_EQ(info.data().info_data().coin_a(), 30u);  // the starting gems
  EXPECT_EQ(info.data().info_data().play_count(), 0u);

  EXPECT_TRUE(SetStage(token, 1, 1000, 2));
  EXPECT_TRUE(SetStage(token, 1, 3000, 1));  // better score, fewer stars: both bests kept
  EXPECT_TRUE(SetStage(token, 1, 500, 3));
  EXPECT_TRUE(SetStage(token, 7, 200, 0));  // played, not cleared
  EXPECT_TRUE(SetStage(token, 10000, 4294967295u, 1));
  for (auto [stage, stars] : {std::pair{0u, 1u}, {10001u, 1u}, {2u, 4u}, {4000000000u, 1u}}) {
    EXPECT_FALSE(SetStage(token, stage, 100, stars)) << stage << "/" << stars;
  }
  info = UserInfo(token);
  ASSERT_EQ(info.data().stagelist_size(), 3);
  EXPECT_EQ(info.data().stagelist(0).stagenum(), 1u);
  EXPECT_EQ(info.data().stagelist(0).score(), 3000u);
  EXPECT_EQ(info.data().stagelist(0).star_count(), 3u);
  EXPECT_EQ(info.data().stagelist(1).stagenum(), 7u);
  EXPECT_EQ(info.data().stagelist(2).score(), 4294967295u);
  EXPECT_EQ(info.data().info_data().play_count(), 4u);  // star total: 3 + 0 + 1
  EXPECT_EQ(info.data().id(), server_.RegisterGoogle("g-stages").user_id());
}

TEST_P(ServiceTest, RankingTopPlayersTiesAndOwnRank) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 7; ++i)
    tokens.push_back(server_.NewPlayerToken("g-rank-" + std::to_string(i)));
  const std::string no_stars = server_.NewPlayerToken("g-rank-none");
  // Star totals: player i gets i stars on stage 1 (capped at 3) plus 3 on stage 2 from i >= 4.
  for (int i = 0; i < 7; ++i) {
    server_.Advance(1000);
    const uint32_t stars = static_cast<uint32_t>(i < 3 ? i : 3);
    ASSERT_TRUE(SetStage(tokens[i], 1, 100, stars));
    if (i >= 4) {
      ASSERT_TRUE(SetStage(tokens[i], 2, 100, 3));
    }
  }
  // Totals: 0, 1, 2, 3, 6, 6, 6. The three at 6 reached it in the order 4, 5, 6.
  const auto ranking = Ranking(tokens[5]);
  ASSERT_TRUE(ranking.success());
  ASSERT_EQ(ranking.rank_list_size(), 5);
  const uint32_t totals[] = {6, 6, 6, 3, 2};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ranking.rank_list(row).total_count(), totals[row]);
    EXPECT_EQ(ranking.rank_list(row).rank_num(), static_cast<uint32_t>(row));
  }
  const std::string name_4 = UserInfo(tokens[4]).data().player_name();
  EXPECT_EQ(ranking.rank_list(0).player_name(), name_4);
  ASSERT_TRUE(ranking.has_user_rank());
  EXPECT_EQ(ranking.user_rank().rank_num(), 1u);
  EXPECT_EQ(ranking.user_rank().total_count(), 6u);
  // Ranks never carry ids or platform ids.
  for (const auto& row : ranking.rank_list()) {
    EXPECT_EQ(row.player_name().find("g-rank"), std::string::npos);
  }
  const auto low = Ranking(tokens[1]);
  ASSERT_TRUE(low.has_user_rank());
  EXPECT_EQ(low.user_rank().rank_num(), 5u);
  EXPECT_FALSE(Ranking(no_stars).has_user_rank());
  EXPECT_FALSE(Ranking(tokens[0]).has_user_rank());
}

TEST_P(ServiceTest, EconomyUploadsNeverCreateCurrency) {
  const std::string token = server_.NewPlayerToken("g-economy");
  ASSERT_TRUE(SetStage(token, 1, 100, 3));
  struct Step {
    const char* what;
    uint32_t gems, bombs, stripes, packages;
    bool accepted;
  };
  const Step steps[] = {
      {"unchanged upload", 30, 0, 0, 0, true}, {"buy two bombs for 20", 10, 2, 0, 0, true},
      {"gems back up", 30, 2, 0, 0, false},    {"free stripes", 10, 2, 5, 0, false},
      {"use a bomb", 10, 1, 0, 0, true},       {"spend 1 gem for 900 packages", 9, 1, 0, 900, true},
      {"spend the rest", 0, 1, 0, 900, true},
  };
  uint32_t gems = 30, bombs = 0, stripes = 0, packages = 0;
  for (const Step& step : steps) {
    const auto reply = Upload(token, step.gems, step.bombs, step.stripes, step.packages);
    EXPECT_EQ(reply.success(), step.accepted) << step.what;
    if (step.accepted) {
      gems = step.gems, bombs = step.bombs, stripes = step.stripes, packages = step.packages;
    }
    // Accepted or not, the reply is the stored record, with the server's star total.
    EXPECT_EQ(reply.coin_a(), gems) << step.what;
    EXPECT_EQ(reply.item_a(), bombs) << step.what;
    EXPECT_EQ(reply.item_b(), stripes) << step.what;
    EXPECT_EQ(reply.item_c(), packages) << step.what;
    EXPECT_EQ(reply.play_count(), 3u) << step.what;
    EXPECT_EQ(reply.coin_b(), 10u);
  }
  const auto daily =
      Invoke(*server_.play, &Play::GetDailyReward, WithToken<::User::GetDailyRewardReq>(token));
  EXPECT_TRUE(daily.success());
  EXPECT_EQ(daily.coin_a(), 0u);
  EXPECT_EQ(daily.item_c(), 900u);

  // Every accepted change is in the ledger with its balance.
  const UserId user = std::stoll(server_.RegisterGoogle("g-economy").user_id());
  int64_t gem_total = 0;
  for (const LedgerEntry& entry : server_.store().ListLedger(user)) {
    if (entry.counter == "coin_a") gem_total += entry.delta;
  }
  EXPECT_EQ(gem_total, 0);
}

TEST_P(ServiceTest, Achievements) {
  const std::string token = server_.NewPlayerToken("g-achievements");
  auto list =
      Invoke(*server_.play, &Play::GetAchievement, WithToken<::User::GetAchievementReq>(token));
  ASSERT_TRUE(list.success());
  ASSERT_EQ(list.achievement_list_size(), static_cast<int>(AchievementCatalogue().size()));
  for (const auto& achievement : list.achievement_list()) EXPECT_FALSE(achievement.is_done());

  ::User::SetAchievementReq set;
  set.set_token(token);
  set.set_achievement_id(static_cast<int32_t>(AchievementCatalogue()[1].id));
  set.set_is_done(true);
  EXPECT_TRUE(Invoke(*server_.play, &Play::SetAchievement, set).success());
  for (int32_t unknown : {0, -1, 999}) {
    set.set_achievement_id(unknown);
    EXPECT_FALSE(Invoke(*server_.play, &Play::SetAchievement, set).success()) << unknown;
  }
  list = Invoke(*server_.play, &Play::GetAchievement, WithToken<::User::GetAchievementReq>(token));
  EXPECT_FALSE(list.achievement_list(0).is_done());
  EXPECT_TRUE(list.achievement_list(1).is_done());
  EXPECT_FALSE(list.achievement_list(1).name().empty());
}

TEST_P(ServiceTest, EchoAnswersItsMessage) {
  ::Echo::EchoRequest request;
  request.set_msg("hello world");
  const auto reply = Invoke(*server_.echo, &::GameServer::EchoServices::Stub::Echo, request);
  EXPECT_TRUE(reply.success());
  EXPECT_EQ(reply.msg(), "hello world");
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceTest, ::testing::Values(kSqlite, kPostgresql),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace prismdrop::server::testing
