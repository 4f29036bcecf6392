// Mission record, reward claims and invite-friend progress.
#include "server/mission_service.h"

#include "server/credentials.h"
#include "server/request_checks.h"
#include "server/server_log.h"

namespace prismdrop::server {

// Turns reported ids into the form in which friends are stored, dropping unknown ids and the
// player's own. The result may hold the same player twice; counting that player once rests on the
// stored user id being the same.
std::vector<std::string> MissionService::RegisteredFriends(
    UserId user, const std::vector<std::string>& friend_ids) const {
  // Only real players of this server count, and never the player: a made-up id pays nothing.
  // `friend_ids` are in their stored (hashed) form; the friends are kept by their server user
  // id, so the same player reported twice counts once.
  std::vector<std::string> registered;
  for (const std::string& friend_id : friend_ids) {
    const auto found = context_.store().FindUserByGoogleId(friend_id);
    if (found && found->id != user) registered.push_back(std::to_string(found->id));
  }
  // At most one entry is added for each id, so the subtraction cannot wrap. With 5 ids of which 2
  // belong to other players, 3 are reported as ignored. The log line gives counts only, not the
  // ids.
  if (const size_t ignored = friend_ids.size() - registered.size(); ignored > 0) {
    LogInfo("missions", "invite friend: " + std::to_string(ignored) + " of " +
                            std::to_string(friend_ids.size()) +
                            " ids are no other registered player and were ignored");
  }
  return registered;
}

// Gathers the input for the mission rules from the store. `today` matters only for the daily
// login; the other facts are running totals.
MissionFacts MissionService::ReadFacts(UserId user, DayNumber today) const {
  Store& store = context_.store();
  MissionFacts facts;
  const Progress progress = store.GetProgress(user);
  facts.star_total = progress.star_total;
  facts.stages_cleared = progress.stages_cleared;
  facts.friends_invited = store.CountInvitedFriends(user);
  facts.login_days = static_cast<uint32_t>(store.ListLoginDays(user).size());
  for (const MissionClaim& claim : store.ListClaims(user)) {
    if (claim.mission == MissionKey(MissionKind::kDailyLogin)) {
      // For the daily login, `step` holds the day number of the claim, so yesterday's claim leaves
      // the flag false and the reward opens again. Claims of the other missions are counted
      // instead, whatever their step, and a claim with an unknown key is skipped.
      if (claim.step == today) facts.daily_claimed_today = true;
    } else if (claim.mission == MissionKey(MissionKind::kSevenDayLogin)) {
      ++facts.seven_day_claims;
    } else if (claim.mission == MissionKey(MissionKind::kStarPass)) {
      ++facts.star_pass_claims;
    } else if (claim.mission == MissionKey(MissionKind::kStage)) {
      ++facts.stage_claims;
    } else if (claim.mission == MissionKey(MissionKind::kInviteFriend)) {
      ++facts.invite_claims;
    }
  }
  return facts;
}

// Reads the facts, asks OfferedClaim what is due, stores that claim, and reads the facts again for
// the answer. The player does not choose a step: the server picks the next one, so repeated calls
// collect waiting steps one by one.
MissionService::ClaimResult MissionService::Claim(UserId user, const std::string& session,
                                                  MissionKind kind, CallScope& call) const {
  Store& store = context_.store();
  // One clock reading gives both the day and the time passed to the store, so a call around
  // midnight cannot mix two days.
  const UnixMicros now = context_.Now();
  const DayNumber today = context_.Today(now);
  ClaimResult result;
  if (kind == MissionKind::kDailyLogin) {
    // Collecting the daily reward shows the player played today.
    store.RecordLoginDay(user, today);
  }
  // Has to follow RecordLoginDay, so that for a daily claim login_days already includes today and
  // the seven-day mission in later answers agrees with it.
  result.facts = ReadFacts(user, today);
  const std::optional<ClaimOffer> offer = OfferedClaim(kind, result.facts);
  Economy economy;
  if (offer) {
    // The daily offer carries claim number 0, so the day number takes its place and each day gets
    // a key of its own. Other missions use the step or cycle number.
    const auto step =
        static_cast<int32_t>(kind == MissionKind::kDailyLogin ? today : offer->claim_number);
    Reward reward;
    reward.coin_a = static_cast<uint32_t>(offer->reward);
    const ClaimOutcome outcome =
        store.ClaimMission(user, session, MissionKey(kind), step, reward, now);
    // The offer came from an earlier read, so two calls at the same moment can both see step 3 as
    // open and both get here. The store's outcome decides which of them made the claim, and the
    // other is answered as already claimed.
    result.claimed = outcome.claimed;
    economy = outcome.record;
    if (!outcome.claimed) call.Refuse("already claimed");
    // Re-read so the answer shows the state after this claim and any that raced with it.
    result.facts = ReadFacts(user, today);
  } else {
    call.Refuse("nothing to collect");
    // Without an offer no reward is paid, but the reply still carries the player's current economy
    // record.
    economy = store.GetEconomy(user);
    store.RememberSentRecord(session, economy);  // the reply carries it
  }
  // The star total comes from the latest facts read, the same ones the caller uses to fill the
  // mission record.
  result.game_info = ToGameInfo(economy, result.facts.star_total);
  return result;
}

// The common body of the six reward calls. `fill` writes the one mission record that differs
// between reply types; the lambdas take the reply as auto& because each call has its own message
// type.
template <typename Reply, typename Fill>
grpc::Status MissionService::ClaimCall(const char* method, const std::string& token,
                                       MissionKind kind, Reply* reply, Fill fill) const {
  return RunCall(method, [&](CallScope& call) {
    UserId id = 0;
    // A failed authentication returns its status before the reply is filled or the store is asked
    // for a claim.
    if (auto status = Authenticate(context_, token, call, id); !status.ok()) return status;
    // The hash of the token, not the token itself, is passed on as the session.
    const ClaimResult result = Claim(id, TokenHash(token), kind, call);
    // A refused claim is still an OK call: `success` tells the outcome, and the mission record and
    // game info are sent either way so the client can redraw from them.
    reply->set_success(result.claimed);
    fill(*reply, result.facts);
    *reply->mutable_game_info() = result.game_info;
    return grpc::Status::OK;
  });
}

grpc::Status MissionService::GetMissionInfo(grpc::ServerContext*,
                                            const GameMission::GetMissionInfoReq* request,
                                            GameMission::GetMissionInfoReply* reply) {
  // Only reads: the record is worked out from the facts for the current day, and no claim is made.
  return RunCall("MissionServices/GetMissionInfo", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    *reply = MissionRecord(ReadFacts(id, context_.Today(context_.Now())));
    return grpc::Status::OK;
  });
}

grpc::Status MissionService::GetMissionRewardStage(
    grpc::ServerContext*, const GameMission::GetMissionRewardStageReq* request,
    GameMission::GetMissionRewardStageReply* reply) {
  return ClaimCall("MissionServices/GetMissionRewardStage", request->token(), MissionKind::kStage,
                   reply,
                   [](auto& r, const MissionFacts& f) { *r.mutable_stage() = StageMission(f); });
}

grpc::Status MissionService::GetMissionRewardInviteFriend(
    grpc::ServerContext*, const GameMission::GetMissionRewardInviteFriendReq* request,
    GameMission::GetMissionRewardInviteFriendReply* reply) {
  return ClaimCall("MissionServices/GetMissionRewardInviteFriend", request->token(),
                   MissionKind::kInviteFriend, reply, [](auto& r, const MissionFacts& f) {
                     *r.mutable_invite_friend() = InviteFriendMission(f);
                   });
}

grpc::Status MissionService::GetMissionStarPass(grpc::ServerContext*,
                                                const GameMission::GetMissionStarPassReq* request,
                                                GameMission::GetMissionStarPassReply* reply) {
  return ClaimCall(
      "MissionServices/GetMissionStarPass", request->token(), MissionKind::kStarPass, reply,
      [](auto& r, const MissionFacts& f) { *r.mutable_star_pass() = StarPassMission(f); });
}

grpc::Status MissionService::GetMissionSevenDayLogin(
    grpc::ServerContext*, const GameMission::GetMissionSevenDayLoginReq* request,
    GameMission::GetMissionSevenDayLoginReply* reply) {
  return ClaimCall("MissionServices/GetMissionSevenDayLogin", request->token(),
                   MissionKind::kSevenDayLogin, reply, [](auto& r, const MissionFacts& f) {
                     *r.mutable_seven_day_login() = SevenDayLoginMission(f);
                   });
}

grpc::Status MissionService::GetMissionDailyLoginReward(
    grpc::ServerContext*, const GameMission::GetMissionDailyLoginRewardReq* request,
    GameMission::GetMissionDailyLoginRewardReply* reply) {
  return ClaimCall("MissionServices/GetMissionDailyLoginReward", request->token(),
                   MissionKind::kDailyLogin, reply, [](auto& r, const MissionFacts& f) {
                     *r.mutable_daily_login() = DailyLoginMission(f);
                   });
}

grpc::Status MissionService::GetMissionDailyViewAds(
    grpc::ServerContext*, const GameMission::GetMissionDailyViewAdsReq* request,
    GameMission::GetMissionDailyViewAdsReply* reply) {
  // OfferedClaim never has an offer for this mission, so the call is refused with "nothing to
  // collect" and answers with the unchanged record.
  return ClaimCall(
      "MissionServices/GetMissionDailyViewAds", request->token(), MissionKind::kDailyViewAds, reply,
      [](auto& r, const MissionFacts& f) { *r.mutable_daily_view_ads() = DailyViewAdsMission(f); });
}

// Takes the list whole or not at all: one malformed id, or too many ids, and no friend is added.
// The reply carries the invite-friend record in both cases.
grpc::Status MissionService::SetMissionInviteFriendProgress(
    grpc::ServerContext*, const GameMission::SetMissionInviteFriendProgressReq* request,
    GameMission::SetMissionInviteFriendProgressReply* reply) {
  return RunCall("MissionServices/SetMissionInviteFriendProgress", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    // The reason for a refusal; empty means no objection so far, and the steps below test it that
    // way.
    std::string why;
    // Checked before the loop, so an oversized list leaves it on the first pass without any id
    // being checked or hashed.
    if (request->friend_id_list_size() > kMaxFriendIdsPerCall) {
      why = "more than " + std::to_string(kMaxFriendIdsPerCall) + " friend ids";
    }
    std::vector<std::string> friends;
    for (const std::string& friend_id : request->friend_id_list()) {
      // Stops at the first bad id. With a good, a bad and another good id, the third is not looked
      // at. The bad one has already been added to `friends`, which does not matter because that
      // list is used only while `why` is empty.
      if (!why.empty()) break;
      why = CheckPlatformId(friend_id);
      friends.push_back(context_.StoredPlatformId(friend_id));  // players' ids are kept hashed
    }
    Store& store = context_.store();
    if (why.empty()) {
      // Ids that are well formed but belong to no other player are dropped by RegisteredFriends
      // without a refusal, so such a call still answers success with the progress unchanged.
      store.AddInvitedFriends(id, RegisteredFriends(id, friends), context_.Now());
    } else {
      call.Refuse(why);
    }
    reply->set_success(why.empty());
    *reply->mutable_invite_friend() =
        InviteFriendMission(ReadFacts(id, context_.Today(context_.Now())));
    return grpc::Status::OK;
  });
}

}  // namespace prismdrop::server
