// Missions end to end, against SQLite and PostgreSQL: the record, daily and seven-day login
// rewards over calendar days, stepped claims, invite-friend progress, and racing claims.
#include <gtest/gtest.h>

#include <thread>

#include "server/mission_rules.h"
#include "server/testing/backends.h"

namespace prismdrop::server::testing {
namespace {

using Missions = ::GameServer::MissionServices::Stub;
using Play = ::GameServer::GamePlayServices::Stub;

// Drives the mission service through gRPC client stubs against a test server built on the storage
// under test, and runs each case once per backend. The helpers send one request each and return
// the reply; progress is made by clearing stages, signing in again or sending friend ids, and
// calendar days pass only when a test advances the server's clock. Rewards are checked as
// differences in the player's gem count, with expected amounts read from the same step tables the
// rules expose, so most cases survive a change of amounts.
class MissionServiceTest : public ::testing::TestWithParam<const char*> {
 protected:
  MissionServiceTest() : storage_(GetParam()), server_(storage_.address()) {}

  GameMission::GetMissionInfoReply Info(const std::string& token) {
    return Invoke(*server_.missions, &Missions::GetMissionInfo,
                  WithToken<GameMission::GetMissionInfoReq>(token));
  }
  GameMission::GetMissionDailyLoginRewardReply Daily(const std::string& token) {
    return Invoke(*server_.missions, &Missions::GetMissionDailyLoginReward,
                  WithToken<GameMission::GetMissionDailyLoginRewardReq>(token));
  }
  GameMission::GetMissionStarPassReply StarPass(const std::string& token) {
    return Invoke(*server_.missions, &Missions::GetMissionStarPass,
                  WithToken<GameMission::GetMissionStarPassReq>(token));
  }
  // The assertion needs a function returning void, and its failure leaves only this helper: the
  // calling test runs on with the stage not cleared.
  void Clear(const std::string& token, uint32_t stage, uint32_t stars) {
    ::User::SetStageInfoReq request;
    request.set_token(token);
    request.set_stage_num(stage);
    request.set_score(ScoreEarning(stage, stars));
    request.set_star_count(stars);
    ASSERT_TRUE(Invoke(*server_.play, &Play::SetStageInfo, request).success());
  }
  // Reads the count through a play call instead of a claim reply, so a test can compare what a
  // claim answered with what a later call sees. The tests rely on this read paying nothing itself.
  uint32_t Gems(const std::string& token) {
    return Invoke(*server_.play, &Play::GetDailyReward, WithToken<::User::GetDailyRewardReq>(token))
        .coin_a();
  }
  // Signs the Google player in again, which counts the day as a sign-in day; returns the new
  // session's token (a player keeps only the newest sessions).
  std::string SignIn(const std::string& google_id) {
    GameServerAuth::LoginRequest login;
    login.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
    login.set_google_id(google_id);
    const auto reply = Invoke(*server_.auth, &::GameServer::GameAuthServices::Stub::Login, login);
    // An ASSERT cannot be used in a function that returns a value, so after a failed login the
    // caller still gets whatever token the reply holds.
    EXPECT_TRUE(reply.success());
    return reply.token();
  }

  // Must stay declared before server_: members are built in this order and destroyed in reverse,
  // so the storage is there before the server takes its address and outlives it.
  BackendStorage storage_;
  TestServer server_;
};

TEST_P(MissionServiceTest, NewPlayerRecord) {
  const auto info = Info(server_.NewPlayerToken("g-new"));
  ASSERT_TRUE(info.success());
  // Registering already counts as today's sign-in, so the daily reward is the one thing a new
  // player can collect.
  EXPECT_TRUE(info.daily_login().can_collect());
  EXPECT_FALSE(info.seven_day_login().can_collect());
  EXPECT_FALSE(info.star_pass().can_collect());
  // Step 0 means that no goal has been reached; the number becomes 1 once the first step waits to
  // be claimed.
  EXPECT_EQ(info.star_pass().current_step(), 0);
  EXPECT_EQ(info.star_pass().finish_step(), info.star_pass().mission_list_size());
  EXPECT_FALSE(info.stage().can_collect());
  EXPECT_FALSE(info.invite_friend().can_collect());
  EXPECT_FALSE(info.daily_view_ads().can_collect());
}

TEST_P(MissionServiceTest, DailyLoginOncePerCalendarDay) {
  const std::string token = server_.NewPlayerToken("g-daily");
  // Read rather than written as a number, so the test does not depend on how many gems a new
  // player gets.
  const uint32_t start = Gems(token);
  const int32_t reward = MissionSteps(MissionKind::kDailyLogin)[0].reward;
  auto claim = Daily(token);
  EXPECT_TRUE(claim.success());
  EXPECT_EQ(claim.game_info().coin_a(), start + reward);
  EXPECT_FALSE(claim.daily_login().can_collect());
  EXPECT_TRUE(claim.daily_login().is_collect());
  // The same day again: refused, and the reply still tells the stored gem count.
  claim = Daily(token);
  EXPECT_FALSE(claim.success());
  EXPECT_EQ(claim.game_info().coin_a(), start + reward);
  // 13:59 later it is still the same UTC day (the clock starts at 10:00).
  server_.Advance(13 * 3600LL * 1000000 + 59 * 60LL * 1000000);
  EXPECT_FALSE(Daily(token).success());
  // 23:59 plus two minutes is 00:01 of the next UTC day. Only 14 hours and 1 minute have passed
  // since the claim, so a rule of 24 hours between claims would fail the next checks.
  server_.Advance(2 * 60LL * 1000000);
  // The player has not signed in again: the token from the day before is enough to see and claim
  // the new day's reward.
  EXPECT_TRUE(Info(token).daily_login().can_collect());
  claim = Daily(token);
  EXPECT_TRUE(claim.success());
  EXPECT_EQ(Gems(token), start + 2 * reward);
}

TEST_P(MissionServiceTest, SevenDayLoginNeedsSevenDistinctDays) {
  std::string token = server_.NewPlayerToken("g-week");  // day 1
  for (int day = 2; day <= 6; ++day) {
    server_.Advance(kDayMicros);
    // Together with the registration, the loop makes 11 sign-ins on 6 days. A count of sign-ins
    // instead of days would be past seven by now, and the claim below would wrongly pay.
    SignIn("g-week");
    token = SignIn("g-week");  // twice on one day counts once
  }
  auto claim = Invoke(*server_.missions, &Missions::GetMissionSevenDayLogin,
                      WithToken<GameMission::GetMissionSevenDayLoginReq>(token));
  EXPECT_FALSE(claim.success());
  EXPECT_FALSE(claim.seven_day_login().can_collect());
  server_.Advance(kDayMicros);
  token = SignIn("g-week");
  EXPECT_TRUE(Info(token).seven_day_login().can_collect());
  // Read after the last sign-in, so that the difference checked below comes from the claim alone.
  const uint32_t before = Gems(token);
  claim = Invoke(*server_.missions, &Missions::GetMissionSevenDayLogin,
                 WithToken<GameMission::GetMissionSevenDayLoginReq>(token));
  EXPECT_TRUE(claim.success());
  EXPECT_EQ(claim.game_info().coin_a(),
            before + MissionSteps(MissionKind::kSevenDayLogin)[0].reward);
  EXPECT_FALSE(claim.seven_day_login().can_collect());
  EXPECT_TRUE(claim.seven_day_login().is_collect());
}

TEST_P(MissionServiceTest, StarPassAndStageStepsAreClaimedInOrder) {
  const std::string token = server_.NewPlayerToken("g-steps");
  const auto star_steps = MissionSteps(MissionKind::kStarPass);
  const auto stage_steps = MissionSteps(MissionKind::kStage);
  // Enough cleared stages and stars for the first two steps of both missions.
  const auto stages = static_cast<uint32_t>(std::max(stage_steps[1].goal, star_steps[1].goal));
  for (uint32_t stage = 1; stage <= stages; ++stage) Clear(token, stage, 1);

  auto info = Info(token);
  EXPECT_TRUE(info.star_pass().can_collect());
  // The goals of two steps are met, yet the record offers step 1: the current step is the next one
  // to claim, not the furthest one reached.
  EXPECT_EQ(info.star_pass().current_step(), 1);
  const uint32_t before = Gems(token);
  auto first = StarPass(token);
  EXPECT_TRUE(first.success());
  EXPECT_EQ(first.star_pass().current_step(), 2);  // step 1 taken, step 2 waiting
  auto second = StarPass(token);
  EXPECT_TRUE(second.success());
  // The second reply holds the sum of both rewards, which shows that each claim paid its own step
  // and not the first one twice.
  EXPECT_EQ(second.game_info().coin_a(), before + star_steps[0].reward + star_steps[1].reward);
  auto third = StarPass(token);
  // The stage goal may have asked for enough clears to reach the third star goal as well, so the
  // expected answer is worked out from the table.
  EXPECT_EQ(third.success(), stages >= static_cast<uint32_t>(star_steps[2].goal));

  const auto stage = Invoke(*server_.missions, &Missions::GetMissionRewardStage,
                            WithToken<GameMission::GetMissionRewardStageReq>(token));
  EXPECT_TRUE(stage.success());
  // Each mission keeps its own step: the star-pass claims above have not moved this one, and its
  // first claim leaves step 2 waiting.
  EXPECT_EQ(stage.stage().current_step(), 2);

  const auto ads = Invoke(*server_.missions, &Missions::GetMissionDailyViewAds,
                          WithToken<GameMission::GetMissionDailyViewAdsReq>(token));
  EXPECT_FALSE(ads.success());
  // A refused claim still carries the economy record, so the client can refresh its counts from
  // it.
  EXPECT_TRUE(ads.has_game_info());
}

TEST_P(MissionServiceTest, InviteFriendCountsOnlyOtherRegisteredPlayers) {
  const std::string token = server_.NewPlayerToken("g-host");
  server_.RegisterGoogle("g-friend-1");
  server_.RegisterGoogle("g-friend-2");
  GameMission::SetMissionInviteFriendProgressReq progress;
  progress.set_token(token);
  // Made-up ids and the player's own id pay nothing.
  for (const char* id : {"made-up-1", "made-up-2", "g-host"}) progress.add_friend_id_list(id);
  auto reply = Invoke(*server_.missions, &Missions::SetMissionInviteFriendProgress, progress);
  // Ids that name no other player are skipped without failing the call; only the progress shows
  // that they counted for nothing.
  EXPECT_TRUE(reply.success());
  EXPECT_FALSE(reply.invite_friend().can_collect());
  EXPECT_EQ(reply.invite_friend().current_step(), 0);
  auto claim = Invoke(*server_.missions, &Missions::GetMissionRewardInviteFriend,
                      WithToken<GameMission::GetMissionRewardInviteFriendReq>(token));
  EXPECT_FALSE(claim.success());
  // Registering a Google id that already exists answers the same player, which is how the test
  // learns the user id the store is keyed by.
  const UserId user = std::stoll(server_.RegisterGoogle("g-host").user_id());
  EXPECT_EQ(server_.store().CountInvitedFriends(user), 0u);

  progress.clear_friend_id_list();
  // Four ids, of which two count: the repeated friend is counted once and the made-up one is
  // dropped.
  for (const char* id : {"g-friend-1", "g-friend-2", "g-friend-1", "made-up-3"}) {
    progress.add_friend_id_list(id);
  }
  reply = Invoke(*server_.missions, &Missions::SetMissionInviteFriendProgress, progress);
  EXPECT_TRUE(reply.success());
  EXPECT_TRUE(reply.invite_friend().can_collect());  // one friend is the first goal
  progress.clear_friend_id_list();
  progress.add_friend_id_list("g-friend-1");
  // One empty id refuses the whole request, even beside a valid friend.
  progress.add_friend_id_list("");
  EXPECT_FALSE(
      Invoke(*server_.missions, &Missions::SetMissionInviteFriendProgress, progress).success());
  progress.clear_friend_id_list();
  // None of these 101 ids is registered, and unknown ids alone were accepted above, so the refusal
  // comes from the length of the list.
  for (int i = 0; i < 101; ++i) progress.add_friend_id_list("many" + std::to_string(i));
  EXPECT_FALSE(
      Invoke(*server_.missions, &Missions::SetMissionInviteFriendProgress, progress).success());

  EXPECT_EQ(server_.store().CountInvitedFriends(user), 2u);  // two real friends, each once
  // Taken after all the progress calls: recording friends pays nothing, and only the claim may
  // change the count.
  const uint32_t before = Gems(token);
  claim = Invoke(*server_.missions, &Missions::GetMissionRewardInviteFriend,
                 WithToken<GameMission::GetMissionRewardInviteFriendReq>(token));
  EXPECT_TRUE(claim.success());
  EXPECT_EQ(claim.game_info().coin_a(),
            before + MissionSteps(MissionKind::kInviteFriend)[0].reward);
  claim = Invoke(*server_.missions, &Missions::GetMissionRewardInviteFriend,
                 WithToken<GameMission::GetMissionRewardInviteFriendReq>(token));
  EXPECT_FALSE(claim.success());  // the second goal needs three friends
}

// The star-pass reward is in the reply's record; an upload read against that record keeps it,
// and one from a client that ignored the reply cannot erase it either.
TEST_P(MissionServiceTest, AClaimThenAPurchaseKeepsTheReward) {
  const std::string token = server_.NewPlayerToken("g-claim-buy");
  Clear(token, 1, 3);
  Clear(token, 2, 2);  // five stars: the first star-pass step
  const auto claim = StarPass(token);
  ASSERT_TRUE(claim.success());
  const uint32_t rewarded = claim.game_info().coin_a();
  EXPECT_EQ(rewarded, 30u + static_cast<uint32_t>(MissionSteps(MissionKind::kStarPass)[0].reward));

  // Sends a whole economy record in which only gems and stripes vary, so the server's answer
  // depends on those two alone.
  const auto upload = [&](uint32_t gems, uint32_t stripes) {
    ::User::UpdateUserDataReq request;
    request.set_token(token);
    request.set_coin_a(gems);
    request.set_coin_b(10);
    request.set_item_b(stripes);
    request.set_item_d(5);
    request.set_item_e(5);
    return Invoke(*server_.play, &Play::UpdateUserData, request);
  };
  // The stale count 30 minus a stripe's 15 gems reads as a 20-gem fall for one stripe.
  const auto stale = upload(30 - 15, 1);
  EXPECT_FALSE(stale.success());
  // The refusal answers the stored count, from which the client can work out a correct upload.
  EXPECT_EQ(stale.coin_a(), rewarded);
  // The 20-gem fall above implies a reward of 5, so the stored count is 35. Uploading 20 is a fall
  // of 15 for one stripe, which matches the price and is accepted.
  const auto bought = upload(rewarded - 15, 1);
  EXPECT_TRUE(bought.success());
  EXPECT_EQ(bought.coin_a(), rewarded - 15);
  EXPECT_EQ(bought.item_b(), 1u);
  EXPECT_EQ(Gems(token), rewarded - 15);
}

TEST_P(MissionServiceTest, SixteenRacingClaimsPayOnce) {
  const std::string token = server_.NewPlayerToken("g-race");
  const uint32_t before = Gems(token);
  // Shared by all the racing threads, hence atomic; gtest checks wait until the threads are
  // joined.
  std::atomic<int> successes{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < 16; ++i) {
    racers.emplace_back([&] {
      // Each racer on its own connection, so the calls really overlap on the server.
      auto channel = LoopbackChannel(server_.endpoint());
      auto stub = ::GameServer::MissionServices::NewStub(channel);
      const auto reply = Invoke(*stub, &Missions::GetMissionDailyLoginReward,
                                WithToken<GameMission::GetMissionDailyLoginRewardReq>(token));
      if (reply.success()) ++successes;
    });
  }
  // The threads hold references to the token and the counter, so they must end before either is
  // read for the result or goes out of scope.
  for (auto& racer : racers) racer.join();
  EXPECT_EQ(successes.load(), 1);
  EXPECT_EQ(Gems(token), before + MissionSteps(MissionKind::kDailyLogin)[0].reward);
  const UserId user = std::stoll(server_.RegisterGoogle("g-race").user_id());
  int rewards = 0;
  for (const LedgerEntry& entry : server_.store().ListLedger(user)) {
    // A match at position 0 means that the reason starts with the prefix. Counting ledger entries
    // as well as gems would reveal a second payment recorded without a change in the balance.
    if (entry.reason.rfind("mission:", 0) == 0) ++rewards;
  }
  EXPECT_EQ(rewards, 1);
}

// The generator names each instance after its backend. These names must be unique and hold only
// letters, digits and underscores, or gtest rejects them.
INSTANTIATE_TEST_SUITE_P(Backends, MissionServiceTest, ::testing::Values(kSqlite, kPostgresql),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace prismdrop::server::testing
