// The services end to end over gRPC, against SQLite and against PostgreSQL: sign-up and sign-in,
// session checks, the user record, stage results, the ranking, economy uploads, achievements.
#include <gtest/gtest.h>

#include "server/game_play_service.h"
#include "server/shipped_levels.h"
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
  bool SetStage(const std::string& token, uint32_t stage, uint32_t score, uint32_t stars,
                uint64_t change = 0) {
    ::User::SetStageInfoReq request;
    request.set_change_id(change);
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
                                     uint32_t stripes, uint32_t packages, uint64_t change = 0) {
    // The game's upload: its own counters and the constants it sends for the others.
    ::User::UpdateUserDataReq request;
    request.set_change_id(change);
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

  const ShippedLevels levels = LoadShippedLevels(DefaultLevelsFolder());
  const uint32_t last = levels.count();
  EXPECT_TRUE(SetStage(token, 1, ScoreEarning(1, 2), 2));
  EXPECT_TRUE(SetStage(token, 1, 4294967295u, 1));  // better score, fewer stars: both bests kept
  EXPECT_TRUE(SetStage(token, 1, ScoreEarning(1, 3), 3));
  EXPECT_TRUE(SetStage(token, 2, 10, 0));  // played, not cleared
  struct Refused {
    const char* what;
    uint32_t stage, score, stars;
  };
  const Refused refused[] = {
      {"stage 0", 0, 100, 0},
      {"beyond the last shipped level", last + 1, 4294967295u, 1},
      {"far beyond", 4000000000u, 4294967295u, 1},
      {"out of order: level 2 has no star", 3, 4294967295u, 1},
      {"the last level, out of order", last, 4294967295u, 3},
      {"more stars than the score earns", 2, ScoreEarning(2, 3) - 1, 3},
      {"four stars", 1, 4294967295u, 4},
  };
  for (const Refused& r : refused)
    EXPECT_FALSE(SetStage(token, r.stage, r.score, r.stars)) << r.what;
  info = UserInfo(token);
  ASSERT_EQ(info.data().stagelist_size(), 2);
  EXPECT_EQ(info.data().stagelist(0).stagenum(), 1u);
  EXPECT_EQ(info.data().stagelist(0).score(), 4294967295u);  // unsigned end to end
  EXPECT_EQ(info.data().stagelist(0).star_count(), 3u);
  EXPECT_EQ(info.data().stagelist(1).stagenum(), 2u);
  EXPECT_EQ(info.data().stagelist(1).star_count(), 0u);
  EXPECT_EQ(info.data().info_data().play_count(), 3u);  // star total: 3 + 0
  EXPECT_EQ(info.data().id(), server_.RegisterGoogle("g-stages").user_id());

  // Every shipped level in order, up to the last one; nothing beyond it.
  for (uint32_t stage = 2; stage <= last; ++stage) {
    ASSERT_TRUE(SetStage(token, stage, ScoreEarning(stage, 1), 1)) << stage;
  }
  EXPECT_FALSE(SetStage(token, last + 1, 4294967295u, 3));
  EXPECT_EQ(UserInfo(token).data().stagelist_size(), static_cast<int>(last));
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
    ASSERT_TRUE(SetStage(tokens[i], 1, ScoreEarning(1, stars), stars));
    if (i >= 4) {
      ASSERT_TRUE(SetStage(tokens[i], 2, ScoreEarning(2, 3), 3));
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

// Gives the player `gems` more (as a reward would) and returns the player's id.
UserId Grant(TestServer& server, const std::string& google_id, uint32_t gems) {
  const UserId user = std::stoll(server.RegisterGoogle(google_id).user_id());
  server.store().ClaimMission(user, "", "test_grant", 1, Reward{.coin_a = gems}, server.now());
  return user;
}

TEST_P(ServiceTest, EveryOfferIsSoldAtItsPriceAndNothingElseRaisesACount) {
  const std::string token = server_.NewPlayerToken("g-economy");
  const UserId user = Grant(server_, "g-economy", 970);  // 1000 gems
  ASSERT_TRUE(SetStage(token, 1, ScoreEarning(1, 3), 3));
  ASSERT_EQ(UserInfo(token).data().info_data().coin_a(), 1000u);  // the session sees the grant
  struct Offer {
    int item;  // 0 colour bombs, 1 stripes, 2 packages
    uint32_t count, price;
  };
  const Offer offers[] = {{0, 1, 25}, {0, 3, 65}, {0, 5, 100}, {1, 1, 15}, {1, 3, 40},
                          {1, 5, 60}, {2, 1, 20}, {2, 3, 50},  {2, 5, 80}};
  uint32_t record[4] = {1000, 0, 0, 0};  // gems, bombs, stripes, packages
  const auto expect_record = [&](const ::User::UpdateUserDataReply& reply, const char* what) {
    // Accepted or not, the reply is the stored record, with the server's star total.
    EXPECT_EQ(reply.coin_a(), record[0]) << what;
    EXPECT_EQ(reply.item_a(), record[1]) << what;
    EXPECT_EQ(reply.item_b(), record[2]) << what;
    EXPECT_EQ(reply.item_c(), record[3]) << what;
    EXPECT_EQ(reply.play_count(), 3u) << what;
    EXPECT_EQ(reply.coin_b(), 10u) << what;
  };
  const auto upload = [&](uint32_t gems, int item, uint32_t count) {
    uint32_t counts[3] = {record[1], record[2], record[3]};
    counts[item] += count;
    return Upload(token, gems, counts[0], counts[1], counts[2]);
  };
  for (const Offer& offer : offers) {
    SCOPED_TRACE("item " + std::to_string(offer.item) + " x" + std::to_string(offer.count));
    expect_record(upload(record[0] - offer.price + 1, offer.item, offer.count), "one gem short");
    expect_record(upload(record[0] - offer.price, offer.item, offer.count + 1), "beyond the offer");
    const auto bought = upload(record[0] - offer.price, offer.item, offer.count);
    EXPECT_TRUE(bought.success());
    record[0] -= offer.price;
    record[1 + offer.item] += offer.count;
    expect_record(bought, "bought");
  }
  struct Step {
    const char* what;
    uint32_t gems, bombs, stripes, packages;
    bool accepted;
  };
  const uint32_t gems = record[0];
  const Step steps[] = {
      {"a colour bomb used", gems, 8, 9, 9, true},
      {"a refill", gems - 12, 8, 9, 9, true},
      {"gems back up", gems, 8, 9, 9, false},
      {"one gem buys everything", gems - 13, 4294967295u, 4294967295u, 4294967295u, false},
      {"everything used and spent", 0, 0, 0, 0, true},
  };
  for (const Step& step : steps) {
    const auto reply = Upload(token, step.gems, step.bombs, step.stripes, step.packages);
    EXPECT_EQ(reply.success(), step.accepted) << step.what;
    if (step.accepted)
      record[0] = step.gems, record[1] = step.bombs, record[2] = step.stripes,
      record[3] = step.packages;
    expect_record(reply, step.what);
  }
  const auto daily =
      Invoke(*server_.play, &Play::GetDailyReward, WithToken<::User::GetDailyRewardReq>(token));
  EXPECT_TRUE(daily.success());
  EXPECT_EQ(daily.coin_a(), 0u);

  // Every accepted change is in the ledger with its balance.
  int64_t gem_total = 0;
  for (const LedgerEntry& entry : server_.store().ListLedger(user)) {
    if (entry.counter == "coin_a") gem_total += entry.delta;
  }
  EXPECT_EQ(gem_total, 0);
}

// One account on two devices: each upload is the change from what that device last saw, so
// neither device erases what the other bought or used.
TEST_P(ServiceTest, TwoDevicesKeepEachOthersPurchases) {
  const std::string device_a = server_.NewPlayerToken("g-two-devices");
  const std::string device_b = server_.NewPlayerToken("g-two-devices");
  Grant(server_, "g-two-devices", 70);  // 100 gems
  ASSERT_EQ(UserInfo(device_a).data().info_data().coin_a(), 100u);
  ASSERT_EQ(UserInfo(device_b).data().info_data().coin_a(), 100u);

  EXPECT_TRUE(Upload(device_a, 100 - 65, 3, 0, 0).success());  // A buys three colour bombs
  // B still shows 100 gems and no bombs; it buys a stripe and the server keeps A's bombs.
  const auto b_bought = Upload(device_b, 100 - 15, 0, 1, 0);
  EXPECT_TRUE(b_bought.success());
  EXPECT_EQ(b_bought.coin_a(), 20u);
  EXPECT_EQ(b_bought.item_a(), 3u);
  EXPECT_EQ(b_bought.item_b(), 1u);
  // B takes the reply and uses its stripe.
  const auto b_used = Upload(device_b, b_bought.coin_a(), b_bought.item_a(), 0, 0);
  EXPECT_TRUE(b_used.success());
  EXPECT_EQ(b_used.item_a(), 3u);
  EXPECT_EQ(b_used.item_b(), 0u);
  // A, still at its own view, uses a bomb: the change from A's view, on the current record.
  const auto a_used = Upload(device_a, 35, 2, 0, 0);
  EXPECT_TRUE(a_used.success());
  EXPECT_EQ(a_used.coin_a(), 20u);
  EXPECT_EQ(a_used.item_a(), 2u);
  EXPECT_EQ(a_used.item_b(), 0u);
  // B cannot use three bombs when A used one of them: refused, the stored record answered.
  const auto overused = Upload(device_b, 20, 0, 0, 0);
  EXPECT_FALSE(overused.success());
  EXPECT_EQ(overused.coin_a(), 20u);
  EXPECT_EQ(overused.item_a(), 2u);
}

// A queued change sent again after its reply was lost: the client signs in anew, reads the
// record (which holds the change already) and sends the change with the same id. The server
// answers it as applied and does not apply it twice.
TEST_P(ServiceTest, AChangeSentAgainWithItsIdCountsOnce) {
  const std::string token = server_.NewPlayerToken("g-resend");
  ASSERT_TRUE(Upload(token, 15, 0, 1, 0).success());  // two stripes at 15 gems each
  ASSERT_TRUE(Upload(token, 0, 0, 2, 0).success());
  const auto first = Upload(token, 0, 0, 1, 0, 41);  // uses one, id 41; the reply is lost
  ASSERT_TRUE(first.success());
  EXPECT_FALSE(first.repeated());
  const std::string renewed = server_.RegisterGoogle("g-resend").token();
  ASSERT_EQ(UserInfo(renewed).data().info_data().item_b(), 1u);
  // The client's queue still holds the use: it sends the record less one stripe again.
  const auto resent = Upload(renewed, 0, 0, 0, 0, 41);
  EXPECT_TRUE(resent.success());
  EXPECT_TRUE(resent.repeated()) << "the reply says the first upload was the one applied";
  EXPECT_EQ(resent.item_b(), 1u) << "one stripe used, not two";
  const auto next = Upload(renewed, 0, 0, 0, 0, 43);
  EXPECT_EQ(next.item_b(), 0u) << "a new use with a new id";
  EXPECT_FALSE(next.repeated());

  EXPECT_TRUE(SetStage(renewed, 1, ScoreEarning(1, 2), 2, 42));
  EXPECT_TRUE(SetStage(renewed, 1, ScoreEarning(1, 3), 3, 42)) << "answered, not applied";
  EXPECT_EQ(UserInfo(renewed).data().stagelist(0).star_count(), 2u);
  EXPECT_TRUE(SetStage(renewed, 1, ScoreEarning(1, 3), 3)) << "without an id: as it comes";
  EXPECT_EQ(UserInfo(renewed).data().stagelist(0).star_count(), 3u);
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
