// Mission rules: steps, flags and offered claims for the progress and claims of a player.
#include "server/mission_rules.h"

#include <gtest/gtest.h>

namespace prismdrop::server {
namespace {

// Runs one table through both StarPassMission and OfferedClaim, so the flags shown to the player
// and the claim actually offered are checked against each other.
TEST(MissionRules, SteppedMissionsOfferTheNextReachedStep) {
  const auto steps = MissionSteps(MissionKind::kStarPass);
  ASSERT_GE(steps.size(), 11u);
  struct Case {
    uint32_t stars;
    uint32_t claims;
    bool can_collect;
    int32_t current_step;
    bool is_collect;
  };
  // Cases are written in terms of the catalogue's goals, not fixed numbers, so they still hit the
  // boundaries when a goal is retuned.
  const auto goal = [&](size_t i) { return static_cast<uint32_t>(steps[i].goal); };
  const auto all = static_cast<uint32_t>(steps.size());
  const Case cases[] = {
      {0, 0, false, 0, false},
      {goal(0) - 1, 0, false, 0, false},
      {goal(0), 0, true, 1, false},
      {goal(2), 0, true, 1, false},  // steps are collected one at a time, in order
      {goal(2), 1, true, 2, false},
      {goal(2), 3, false, 3, false},
      {goal(all - 1), all - 1, true, static_cast<int32_t>(all), false},
      {goal(all - 1) + 1000, all, false, static_cast<int32_t>(all), true},
      {goal(all - 1), all + 5, false, static_cast<int32_t>(all), true},  // extra claims ignored
  };
  for (const Case& c : cases) {
    MissionFacts facts;
    facts.star_total = c.stars;
    facts.star_pass_claims = c.claims;
    const auto mission = StarPassMission(facts);
    EXPECT_EQ(mission.can_collect(), c.can_collect) << c.stars << "/" << c.claims;
    EXPECT_EQ(mission.current_step(), c.current_step) << c.stars << "/" << c.claims;
    EXPECT_EQ(mission.is_collect(), c.is_collect) << c.stars << "/" << c.claims;
    EXPECT_EQ(mission.finish_step(), static_cast<int32_t>(all));
    // An ASSERT, because the next line reads element 0 and an empty list has none.
    ASSERT_EQ(mission.mission_list_size(), static_cast<int>(all));
    EXPECT_EQ(mission.mission_list(0).step_goal(), steps[0].goal);
    const auto offer = OfferedClaim(MissionKind::kStarPass, facts);
    // Stops the test on a mismatch, so the comparisons below run only where the table expects an
    // offer, which also keeps c.claims a valid index.
    ASSERT_EQ(offer.has_value(), c.can_collect);
    if (offer) {
      EXPECT_EQ(offer->claim_number, c.current_step);
      // The number of claims made is the zero-based index of the next step. With goal(2) stars and
      // 1 claim, step 2 is offered with the reward at index 1.
      EXPECT_EQ(offer->reward, steps[static_cast<size_t>(c.claims)].reward);
    }
  }
}

TEST(MissionRules, StageStepCountsTenCollectedStepsTheSameWayWhateverTheFlag) {
  // The panel switches its prize picture once ten stage steps are collected: it reads
  // current_step >= 11 while a step can be collected and >= 10 while none can.
  const auto steps = MissionSteps(MissionKind::kStage);
  MissionFacts facts;
  facts.stage_claims = 10;
  // Index 10 is the eleventh step, with a goal of 70 stages. Ten claims and 70 stages make it
  // collectable, so current_step is 11; at 69 stages it falls back to 10.
  facts.stages_cleared = static_cast<uint32_t>(steps[10].goal);
  auto mission = StageMission(facts);
  EXPECT_TRUE(mission.can_collect());
  EXPECT_EQ(mission.current_step(), 11);
  facts.stages_cleared = static_cast<uint32_t>(steps[10].goal) - 1;
  mission = StageMission(facts);
  EXPECT_FALSE(mission.can_collect());
  EXPECT_EQ(mission.current_step(), 10);
  // Nine claims with 69 stages: the tenth step's goal of 60 is reached, so current_step is 10 here
  // too, but only nine steps are collected. The can_collect flag is what tells this from the case
  // above.
  facts.stage_claims = 9;
  mission = StageMission(facts);
  EXPECT_TRUE(mission.can_collect());
  EXPECT_EQ(mission.current_step(), 10);
}

TEST(MissionRules, DailyAndSevenDayLogin) {
  MissionFacts facts;
  // Default facts have no claim for today, so the daily reward is open without any other progress.
  EXPECT_TRUE(DailyLoginMission(facts).can_collect());
  EXPECT_FALSE(DailyLoginMission(facts).is_collect());
  ASSERT_TRUE(OfferedClaim(MissionKind::kDailyLogin, facts));
  facts.daily_claimed_today = true;
  EXPECT_FALSE(DailyLoginMission(facts).can_collect());
  EXPECT_TRUE(DailyLoginMission(facts).is_collect());
  EXPECT_FALSE(OfferedClaim(MissionKind::kDailyLogin, facts));

  struct Case {
    uint32_t days;
    uint32_t claims;
    bool can_collect;
    bool is_collect;
    // The claim number expected when there is an offer; the 0 in the other rows is a filler that
    // is not compared.
    int64_t claim_number;
  };
  // The rows sit on both sides of each boundary: 6 and 7 days for the first claim, 13 and 14 for
  // the second. The last row has 30 days and 2 claims, where the third reward, due at 21 days, is
  // still waiting.
  const Case cases[] = {
      {0, 0, false, false, 0}, {6, 0, false, false, 0}, {7, 0, true, false, 1},
      {7, 1, false, true, 0},  {13, 1, false, true, 0}, {14, 1, true, false, 2},
      {30, 2, true, false, 3},
  };
  for (const Case& c : cases) {
    facts.login_days = c.days;
    facts.seven_day_claims = c.claims;
    const auto mission = SevenDayLoginMission(facts);
    EXPECT_EQ(mission.can_collect(), c.can_collect) << c.days << "/" << c.claims;
    EXPECT_EQ(mission.is_collect(), c.is_collect) << c.days << "/" << c.claims;
    EXPECT_EQ(mission.mission().step_goal(), 7);
    const auto offer = OfferedClaim(MissionKind::kSevenDayLogin, facts);
    ASSERT_EQ(offer.has_value(), c.can_collect);
    if (offer) {
      EXPECT_EQ(offer->claim_number, c.claim_number);
    }
  }
}

TEST(MissionRules, AdvertisementsNeverProgressAndEveryRewardIsPositive) {
  MissionFacts facts;
  // Progress far beyond the goals in the catalogue, to show that the advertisement mission stays
  // closed whatever else the player has done.
  facts.star_total = 100000;
  facts.stages_cleared = 100000;
  facts.login_days = 100000;
  facts.friends_invited = 100000;
  EXPECT_FALSE(OfferedClaim(MissionKind::kDailyViewAds, facts));
  EXPECT_FALSE(DailyViewAdsMission(facts).can_collect());
  EXPECT_EQ(DailyViewAdsMission(facts).current_step(), 0);

  const auto record = MissionRecord(facts);
  EXPECT_TRUE(record.success());
  // The has_ checks tell a submessage that was set from one left out, which would otherwise read
  // as default values.
  EXPECT_TRUE(record.has_stage() && record.has_invite_friend() && record.has_star_pass() &&
              record.has_seven_day_login() && record.has_daily_login() &&
              record.has_daily_view_ads());
  // The kinds are listed by hand, so a new MissionKind has to be added here to be covered.
  for (MissionKind kind :
       {MissionKind::kDailyLogin, MissionKind::kSevenDayLogin, MissionKind::kStarPass,
        MissionKind::kStage, MissionKind::kInviteFriend, MissionKind::kDailyViewAds}) {
    // Starting from 0 makes the first goal positive as well. Goals must rise strictly because
    // steps are collected in order, each tested only against its own goal.
    int32_t last_goal = 0;
    for (const MissionStep& step : MissionSteps(kind)) {
      EXPECT_GT(step.reward, 0) << MissionKey(kind);
      EXPECT_GT(step.goal, last_goal) << MissionKey(kind);
      last_goal = step.goal;
    }
  }
}

}  // namespace
}  // namespace prismdrop::server
