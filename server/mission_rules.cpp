// Mission catalogue and the computation of steps, flags and offered claims.
#include "server/mission_rules.h"

namespace prismdrop::server {

namespace {

// Star pass: the star total, three stars per stage at most.
constexpr MissionStep kStarPassSteps[] = {
    {5, 5},    {10, 5},   {20, 10},  {30, 10},  {45, 15},  {60, 15},  {80, 20},
    {100, 20}, {125, 25}, {150, 25}, {180, 30}, {210, 30}, {250, 40}, {300, 50},
};
// Stage missions: stages cleared with at least one star.
constexpr MissionStep kStageSteps[] = {
    {3, 5},   {5, 5},   {10, 10}, {15, 10}, {20, 15}, {25, 15}, {30, 20},
    {40, 20}, {50, 25}, {60, 25}, {70, 30}, {80, 30}, {90, 40}, {100, 50},
};
// Invite friend: distinct friend ids.
constexpr MissionStep kInviteFriendSteps[] = {{1, 10}, {3, 20}, {5, 30}, {10, 50}};
// Daily view ads: the game shows no advertisements, so nothing ever counts towards these.
constexpr MissionStep kDailyViewAdsSteps[] = {{1, 2}, {3, 5}, {5, 10}};
// Once per calendar day.
constexpr MissionStep kDailyLoginSteps[] = {{1, 5}};
// Every seven distinct sign-in days.
constexpr MissionStep kSevenDayLoginSteps[] = {{7, 50}};

// The result of Stepped, shared by SteppedMission and SteppedOffer so that the record shown and
// the claim offered follow the same calculation.
struct SteppedState {
  bool can_collect;
  bool is_collect;
  int32_t current_step;
  int32_t finish_step;
};

// Steps are collected in order. `current_step` is the number of steps collected, plus one while
// the next step's goal is reached and waiting to be collected; `is_collect` tells that every
// step has been collected.
SteppedState Stepped(std::span<const MissionStep> steps, uint32_t progress, uint32_t claims) {
  const auto count = static_cast<uint32_t>(steps.size());
  // Claims beyond the last step are ignored, which keeps `claimed` between 0 and `count`: 19
  // claims on a mission of 14 steps count as 14.
  const uint32_t claimed = claims < count ? claims : count;
  // The first test must stay first: once every step is claimed, `claimed` equals `count` and
  // steps[claimed] would read past the end. With 20 stars and 1 claim on the star pass, the next
  // goal is 10, so the step can be collected and current_step becomes 2. With 3 claims the next
  // goal is 30, so it cannot, and current_step is 3.
  const bool can = claimed < count && progress >= static_cast<uint32_t>(steps[claimed].goal);
  return {can, claimed == count, static_cast<int32_t>(claimed + (can ? 1 : 0)),
          static_cast<int32_t>(count)};
}

// Works for any message with these four setters and a `mission_list` of goal and reward. The whole
// catalogue is listed whatever the progress, so the client gets reached and unreached steps alike.
template <typename Mission>
Mission SteppedMission(std::span<const MissionStep> steps, uint32_t progress, uint32_t claims) {
  const SteppedState state = Stepped(steps, progress, claims);
  Mission mission;
  mission.set_can_collect(state.can_collect);
  mission.set_is_collect(state.is_collect);
  mission.set_current_step(state.current_step);
  mission.set_finish_step(state.finish_step);
  for (const MissionStep& step : steps) {
    auto* goal = mission.add_mission_list();
    goal->set_step_goal(step.goal);
    goal->set_reward(step.reward);
  }
  return mission;
}

std::optional<ClaimOffer> SteppedOffer(std::span<const MissionStep> steps, uint32_t progress,
                                       uint32_t claims) {
  const SteppedState state = Stepped(steps, progress, claims);
  if (!state.can_collect) return std::nullopt;
  // A collectable step makes current_step one more than the steps claimed, so subtracting 1 gives
  // the index of the step on offer. With 45 stars and 2 claims, current_step is 3 and steps[2]
  // pays 10 gems, even though the goals of 30 and 45 are reached too; those follow in later
  // claims.
  return ClaimOffer{state.current_step, steps[static_cast<size_t>(state.current_step - 1)].reward};
}

bool SevenDayEarned(const MissionFacts& facts) {
  // Days are never used up by a claim: the n-th claim needs 7 * n days in total. With 1 claim
  // made, 13 days are too few and 14 are enough; with 30 days and 2 claims the third is due at 21.
  // The widening to 64 bits keeps the sum and the product from wrapping. The 7 has to match the
  // goal in kSevenDayLoginSteps.
  return facts.login_days >= 7 * (static_cast<uint64_t>(facts.seven_day_claims) + 1);
}

}  // namespace

// These texts are stored with claims, and MissionService::ReadFacts compares them to count what
// was collected. If one changed, claims stored under the old text would no longer count and their
// rewards would be offered again.
const char* MissionKey(MissionKind kind) {
  switch (kind) {
    case MissionKind::kDailyLogin:
      return "daily_login";
    case MissionKind::kSevenDayLogin:
      return "seven_day_login";
    case MissionKind::kStarPass:
      return "star_pass";
    case MissionKind::kStage:
      return "stage";
    case MissionKind::kInviteFriend:
      return "invite_friend";
    case MissionKind::kDailyViewAds:
      return "daily_view_ads";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers that warn
  // about unhandled enumerators can point out a newly added mission.
  return "unknown";
}

// The spans view constant arrays that live as long as the program, so callers may keep them. A
// value outside the enum gives an empty span.
std::span<const MissionStep> MissionSteps(MissionKind kind) {
  switch (kind) {
    case MissionKind::kDailyLogin:
      return kDailyLoginSteps;
    case MissionKind::kSevenDayLogin:
      return kSevenDayLoginSteps;
    case MissionKind::kStarPass:
      return kStarPassSteps;
    case MissionKind::kStage:
      return kStageSteps;
    case MissionKind::kInviteFriend:
      return kInviteFriendSteps;
    case MissionKind::kDailyViewAds:
      return kDailyViewAdsSteps;
  }
  return {};
}

// Decides from the facts alone and records nothing. The caller must store the claim and then read
// the facts again, or the same offer comes back.
std::optional<ClaimOffer> OfferedClaim(MissionKind kind, const MissionFacts& facts) {
  switch (kind) {
    case MissionKind::kDailyLogin:
      if (facts.daily_claimed_today) return std::nullopt;
      return ClaimOffer{0, kDailyLoginSteps[0].reward};
    case MissionKind::kSevenDayLogin:
      if (!SevenDayEarned(facts)) return std::nullopt;
      // Claim numbers start at 1: the first seven days give claim 1, and 14 days with one claim
      // made give claim 2.
      return ClaimOffer{static_cast<int64_t>(facts.seven_day_claims) + 1,
                        kSevenDayLoginSteps[0].reward};
    case MissionKind::kStarPass:
      return SteppedOffer(kStarPassSteps, facts.star_total, facts.star_pass_claims);
    case MissionKind::kStage:
      return SteppedOffer(kStageSteps, facts.stages_cleared, facts.stage_claims);
    case MissionKind::kInviteFriend:
      return SteppedOffer(kInviteFriendSteps, facts.friends_invited, facts.invite_claims);
    case MissionKind::kDailyViewAds:
      return std::nullopt;
  }
  return std::nullopt;
}

GameMission::MissionStage StageMission(const MissionFacts& facts) {
  return SteppedMission<GameMission::MissionStage>(kStageSteps, facts.stages_cleared,
                                                   facts.stage_claims);
}

GameMission::MissionStarPass StarPassMission(const MissionFacts& facts) {
  return SteppedMission<GameMission::MissionStarPass>(kStarPassSteps, facts.star_total,
                                                      facts.star_pass_claims);
}

GameMission::MissionInviteFriend InviteFriendMission(const MissionFacts& facts) {
  return SteppedMission<GameMission::MissionInviteFriend>(kInviteFriendSteps, facts.friends_invited,
                                                          facts.invite_claims);
}

// Both flags are false before the first reward is earned, for example with 3 days and no claim.
// With 7 days, can_collect is set; after that claim is_collect takes over until day 14 turns it
// back to can_collect.
GameMission::MissionSevenDayLogin SevenDayLoginMission(const MissionFacts& facts) {
  GameMission::MissionSevenDayLogin mission;
  const bool earned = SevenDayEarned(facts);
  mission.set_can_collect(earned);
  // Collected: the last reward earned has been taken and the next seven days are not complete.
  mission.set_is_collect(!earned && facts.seven_day_claims > 0);
  mission.mutable_mission()->set_step_goal(kSevenDayLoginSteps[0].goal);
  mission.mutable_mission()->set_reward(kSevenDayLoginSteps[0].reward);
  return mission;
}

// The two flags are opposites here, since the single daily step is either waiting or taken. A new
// day resets them because the caller works out daily_claimed_today for the current day.
GameMission::MissionDailyReward DailyLoginMission(const MissionFacts& facts) {
  GameMission::MissionDailyReward mission;
  mission.set_can_collect(!facts.daily_claimed_today);
  mission.set_is_collect(facts.daily_claimed_today);
  mission.mutable_mission()->set_step_goal(kDailyLoginSteps[0].goal);
  mission.mutable_mission()->set_reward(kDailyLoginSteps[0].reward);
  return mission;
}

// Built by hand because this message's list is named `mission`, not `mission_list`, so
// SteppedMission does not fit it. The facts are left unnamed because no progress exists for this
// mission.
GameMission::MissionDailyViewAds DailyViewAdsMission(const MissionFacts&) {
  GameMission::MissionDailyViewAds mission;
  mission.set_can_collect(false);
  mission.set_is_collect(false);
  mission.set_current_step(0);
  mission.set_finish_step(static_cast<int32_t>(std::size(kDailyViewAdsSteps)));
  for (const MissionStep& step : kDailyViewAdsSteps) {
    auto* goal = mission.add_mission();
    goal->set_step_goal(step.goal);
    goal->set_reward(step.reward);
  }
  return mission;
}

GameMission::GetMissionInfoReply MissionRecord(const MissionFacts& facts) {
  GameMission::GetMissionInfoReply reply;
  // Success is set unconditionally, so a caller must have settled any refusal before asking for
  // the record.
  reply.set_success(true);
  *reply.mutable_stage() = StageMission(facts);
  *reply.mutable_invite_friend() = InviteFriendMission(facts);
  *reply.mutable_star_pass() = StarPassMission(facts);
  *reply.mutable_seven_day_login() = SevenDayLoginMission(facts);
  *reply.mutable_daily_login() = DailyLoginMission(facts);
  *reply.mutable_daily_view_ads() = DailyViewAdsMission(facts);
  return reply;
}

}  // namespace prismdrop::server
