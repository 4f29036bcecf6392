// The mission rules: the catalogue of goals and gem rewards, and what a player may collect given
// their progress and the claims already made. Pure functions, no storage; the README describes
// the rules for players and operators.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "proto/GameMission.pb.h"

namespace prismdrop::server {

// The missions the server keeps.
enum class MissionKind {
  kDailyLogin,
  kSevenDayLogin,
  kStarPass,
  kStage,
  kInviteFriend,
  kDailyViewAds,
};

struct MissionStep {
  int32_t goal;    // progress needed
  int32_t reward;  // gems
};

// The key a mission's claims are stored under ("daily_login", "star_pass" ...).
const char* MissionKey(MissionKind kind);

// Goals and rewards of a mission, in step order. The single missions have one step.
std::span<const MissionStep> MissionSteps(MissionKind kind);

// Everything the rules read about one player.
struct MissionFacts {
  uint32_t star_total = 0;       // sum of the best stars of every stage
  uint32_t stages_cleared = 0;   // stages with at least one star
  uint32_t friends_invited = 0;  // distinct friend ids reported
  uint32_t login_days = 0;       // distinct calendar days with a sign-in or a daily claim
  bool daily_claimed_today = false;
  // Claims made so far of each repeating or stepped mission.
  uint32_t seven_day_claims = 0;
  uint32_t star_pass_claims = 0;
  uint32_t stage_claims = 0;
  uint32_t invite_claims = 0;
};

// The claim a player may make now: the claim's number (the step for stepped missions, the cycle
// for the seven-day login; the daily login uses the calendar day instead) and its gem reward.
struct ClaimOffer {
  int64_t claim_number;
  int32_t reward;
};

// What the player may collect now from `kind`, or nullopt. The daily login's claim number is
// left 0: the caller keys it by the calendar day.
std::optional<ClaimOffer> OfferedClaim(MissionKind kind, const MissionFacts& facts);

// The mission records as the client shows them.
GameMission::MissionStage StageMission(const MissionFacts& facts);
GameMission::MissionStarPass StarPassMission(const MissionFacts& facts);
GameMission::MissionInviteFriend InviteFriendMission(const MissionFacts& facts);
GameMission::MissionSevenDayLogin SevenDayLoginMission(const MissionFacts& facts);
GameMission::MissionDailyReward DailyLoginMission(const MissionFacts& facts);
GameMission::MissionDailyViewAds DailyViewAdsMission(const MissionFacts& facts);

// All six, as GetMissionInfo answers them (success set).
GameMission::GetMissionInfoReply MissionRecord(const MissionFacts& facts);

}  // namespace prismdrop::server
