// Game play: the user record, best stage results, ranking, economy uploads and achievements.
#include "server/game_play_service.h"

#include <algorithm>

#include "server/credentials.h"
#include "server/economy_rules.h"
#include "server/request_checks.h"

namespace prismdrop::server {

namespace {

// Serves the signed-in player's calls: each handler runs inside RunCall, turns the token into a
// user id with Authenticate, and only then touches the store. A result or change that the rules
// refuse is not an RPC error: the handler notes it with Refuse and answers OK with success false.
// Handlers that send the economy also store it as the session's base, and UpdateUserData has later
// uploads judged against a base record. The ids in this table are the ones SetAchievement accepts
// and GetAchievement lists.
constexpr Achievement kAchievements[] = {
    {1, "First Star"},    {2, "Ten Stages"},  {3, "Star Collector"},
    {4, "Boost Shopper"}, {5, "Perfect Run"}, {6, "Fifty Stages"},
};

// Copies the eight counters into a reply that carries them at numbers 2 to 9.
template <typename Reply>
void FillCounters(Reply& reply, const Economy& economy, uint32_t star_total) {
  // play_count carries the player's star total, despite its name. It comes from the progress
  // record, not from Economy, and so is passed in separately.
  reply.set_play_count(star_total);
  reply.set_coin_a(economy.coin_a);
  reply.set_coin_b(economy.coin_b);
  reply.set_item_a(economy.item_a);
  reply.set_item_b(economy.item_b);
  reply.set_item_c(economy.item_c);
  reply.set_item_d(economy.item_d);
  reply.set_item_e(economy.item_e);
}

// Takes over the seven counters and leaves play_count out. A counter missing here would reach the
// rule with Economy's default value, so a new one has to be added both here and in FillCounters.
Economy UploadedEconomy(const ::User::UpdateUserDataReq& request) {
  Economy economy;
  economy.coin_a = request.coin_a();
  economy.coin_b = request.coin_b();
  economy.item_a = request.item_a();
  economy.item_b = request.item_b();
  economy.item_c = request.item_c();
  economy.item_d = request.item_d();
  economy.item_e = request.item_e();
  return economy;
}

// Whether the stage before `stage` has a star on the server, which opens `stage`. Stars never
// fall, so what this read sees still holds when the result is written.
bool PreviousCleared(Store& store, UserId user, uint32_t stage) {
  for (const StageRecord& record : store.ListStages(user)) {
    // For stage 5 this looks for the record of stage 4; one with 0 stars does not open stage 5.
    // Stage 0 would wrap around to the largest uint32_t, so the caller asks only for stages above
    // 1.
    if (record.stage == stage - 1) return record.best_stars > 0;
  }
  // No record means that the stage before was never played, which keeps this one closed.
  return false;
}

// The record a reply carries becomes the session's base; written only when it changed (another
// device's purchase or a reward), so the usual read stays a read.
void RememberSent(Store& store, const std::string& token, const Economy& sent) {
  // The store knows a session by the hash of its token, here as in UpdateUserData; both must use
  // the same key or the base would not be found.
  const std::string session = TokenHash(token);
  if (store.SentRecord(session) != sent) store.RememberSentRecord(session, sent);
}

}  // namespace

// The span points at a constant array that lives as long as the program, so callers may keep it.
std::span<const Achievement> AchievementCatalogue() {
  return kAchievements;
}

grpc::Status GamePlayService::GetUserInfo(grpc::ServerContext*,
                                          const ::User::GetUserInfoReq* request,
                                          ::User::GetUserInfoReply* reply) {
  return RunCall("GamePlayServices/GetUserInfo", [&](CallScope& call) {
    UserId id = 0;
    // The id is valid only when the status is ok, so a failure returns before anything uses it.
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    Store& store = context_.store();
    auto user = store.FindUserById(id);
    // The token was accepted but the user is gone, for example removed between the two reads. The
    // client gets the same code as for a bad token.
    if (!user) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "player no longer exists");
    const Progress progress = store.GetProgress(id);
    ::User::UserData* data = reply->mutable_data();
    data->set_id(std::to_string(user->id));
    data->set_account(user->account);
    data->set_player_name(user->display_name);
    const Economy economy = store.GetEconomy(id);
    // Remembers the very copy that goes into the reply. A second read could already hold another
    // device's change, and the base would then differ from what this client has.
    RememberSent(store, request->token(), economy);
    *data->mutable_info_data() = ToGameInfo(economy, progress.star_total);
    // Only stages with a record are listed; a stage never played is simply absent.
    for (const StageRecord& stage : store.ListStages(id)) {
      ::User::StageInfo* info = data->add_stagelist();
      info->set_stagenum(stage.stage);
      info->set_score(stage.best_score);
      info->set_star_count(stage.best_stars);
    }
    reply->set_success(true);
    return grpc::Status::OK;
  });
}

grpc::Status GamePlayService::SetStageInfo(grpc::ServerContext*,
                                           const ::User::SetStageInfoReq* request,
                                           ::User::SetStageInfoReply* reply) {
  return RunCall("GamePlayServices/SetStageInfo", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    Store& store = context_.store();
    const uint32_t stage = request->stage_num();
    // PreviousCleared runs only for stages above 1, which saves a read for stage 1 and avoids the
    // wraparound for stage 0. Both reach the judge with false, so opening the first stage is up to
    // JudgeStageResult.
    const StageVerdict verdict =
        JudgeStageResult(context_.settings().levels, stage, request->score(), request->star_count(),
                         stage > 1 && PreviousCleared(store, id, stage));
    // Returns before the write, so a refused result leaves the record as it was.
    if (verdict != StageVerdict::kAccepted) {
      call.Refuse(StageVerdictText(verdict));
      reply->set_success(false);
      return grpc::Status::OK;
    }
    // The change id goes along so that the store can recognise a result sent twice, as when the
    // client never saw the first answer.
    const StageOutcome outcome = store.RecordStageResult(
        id, stage, request->score(), request->star_count(), context_.Now(), request->change_id());
    // A repeat is only noted: the client still gets success and can stop sending it.
    if (outcome.repeated) call.Repeated();
    reply->set_success(true);
    return grpc::Status::OK;
  });
}

grpc::Status GamePlayService::GetUserRankList(grpc::ServerContext*,
                                              const ::User::GetUserRankListReq* request,
                                              ::User::GetUserRankListReply* reply) {
  return RunCall("GamePlayServices/GetUserRankList", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    // ranking_size is passed as the length of the list; the player's own entry comes back apart
    // from it.
    const Ranking ranking = context_.store().GetRanking(id, context_.settings().ranking_size);
    for (const RankEntry& entry : ranking.top) {
      ::User::RankInfo* info = reply->add_rank_list();
      info->set_total_count(entry.star_total);
      info->set_rank_num(entry.rank);
      info->set_player_name(entry.display_name);
    }
    // Without an own entry user_rank stays unset, which a client can tell apart from a rank of 0.
    if (ranking.own) {
      ::User::RankInfo* own = reply->mutable_user_rank();
      own->set_total_count(ranking.own->star_total);
      own->set_rank_num(ranking.own->rank);
      own->set_player_name(ranking.own->display_name);
    }
    reply->set_success(true);
    return grpc::Status::OK;
  });
}

grpc::Status GamePlayService::GetAchievement(grpc::ServerContext*,
                                             const ::User::GetAchievementReq* request,
                                             ::User::GetAchievementReply* reply) {
  return RunCall("GamePlayServices/GetAchievement", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    const std::vector<AchievementRecord> records = context_.store().ListAchievements(id);
    // Walks the catalogue, not the records, so the reply has all six achievements in table order,
    // even for a new player. Records with an id outside the table are left out.
    for (const Achievement& achievement : kAchievements) {
      auto record = std::find_if(records.begin(), records.end(), [&](const AchievementRecord& r) {
        // The table's id and the record's differ in type, so the cast makes both int32_t before
        // they are compared.
        return r.id == static_cast<int32_t>(achievement.id);
      });
      ::User::AchievementInfo* info = reply->add_achievement_list();
      info->set_id(achievement.id);
      info->set_name(achievement.name);
      // The end check comes first, as there is no record to read when none was found; such an
      // achievement counts as not done.
      info->set_is_done(record != records.end() && record->done);
    }
    reply->set_success(true);
    return grpc::Status::OK;
  });
}

grpc::Status GamePlayService::UpdateUserData(grpc::ServerContext*,
                                             const ::User::UpdateUserDataReq* request,
                                             ::User::UpdateUserDataReply* reply) {
  return RunCall("GamePlayServices/UpdateUserData", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    // The uploaded play_count is the client's copy of the star total and is never stored.
    const ShopCatalogue& catalogue = context_.settings().catalogue;
    // Lives outside the rule because the rule can only answer yes or no, while the refusal below
    // needs the reason.
    EconomyVerdict verdict = EconomyVerdict::kAccepted;
    // The store calls this with the base it has chosen and the uploaded counters. The captures are
    // references to locals, so the rule must not be kept after this call.
    const EconomyRule rule = [&](const Economy& base, const Economy& uploaded) {
      verdict = JudgeEconomyChange(catalogue, base, uploaded);
      return verdict == EconomyVerdict::kAccepted;
    };
    Store& store = context_.store();
    // The token hash names the session whose base applies, and the change id lets the store
    // recognise an upload sent twice.
    const EconomyUpdate update =
        store.ApplyEconomyUpload(id, TokenHash(request->token()), UploadedEconomy(*request), rule,
                                 "update_user_data", context_.Now(), request->change_id());
    if (update.repeated) call.Repeated();
    if (!update.applied) {
      // A verdict still at kAccepted means that the rule agreed or was never asked, so the refusal
      // came from the store and gets the general text. Otherwise the rule's own reason is given.
      call.Refuse(verdict == EconomyVerdict::kAccepted ? "the change does not fit the stored record"
                                                       : EconomyVerdictText(verdict));
    }
    reply->set_success(update.applied);
    reply->set_repeated(update.repeated);
    // Filled after a refusal as well, so the client gets the store's record back and can correct
    // its own. The star total is read from the store, not taken from the upload.
    FillCounters(*reply, update.record, store.GetProgress(id).star_total);
    return grpc::Status::OK;
  });
}

grpc::Status GamePlayService::SetAchievement(grpc::ServerContext*,
                                             const ::User::SetAchievementReq* request,
                                             ::User::SetAchievementReply* reply) {
  return RunCall("GamePlayServices/SetAchievement", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    // Checked before the write, so no record is made for an id outside the table, such as 7.
    const bool known = std::any_of(
        std::begin(kAchievements), std::end(kAchievements), [&](const Achievement& achievement) {
          return static_cast<int32_t>(achievement.id) == request->achievement_id();
        });
    if (!known) {
      call.Refuse("unknown achievement");
      reply->set_success(false);
      return grpc::Status::OK;
    }
    // is_done is passed on as sent, so a client can also set an achievement back to not done.
    context_.store().SetAchievement(id, request->achievement_id(), request->is_done(),
                                    context_.Now());
    reply->set_success(true);
    return grpc::Status::OK;
  });
}

grpc::Status GamePlayService::GetDailyReward(grpc::ServerContext*,
                                             const ::User::GetDailyRewardReq* request,
                                             ::User::GetDailyRewardReply* reply) {
  return RunCall("GamePlayServices/GetDailyReward", [&](CallScope& call) {
    UserId id = 0;
    if (auto status = Authenticate(context_, request->token(), call, id); !status.ok()) {
      return status;
    }
    Store& store = context_.store();
    const Economy economy = store.GetEconomy(id);
    // This reply carries the counters too, so they become the session's base just as in
    // GetUserInfo. Without this the client's next upload could be judged against an older base
    // than the one it holds.
    RememberSent(store, request->token(), economy);
    FillCounters(*reply, economy, store.GetProgress(id).star_total);
    reply->set_success(true);
    return grpc::Status::OK;
  });
}

}  // namespace prismdrop::server
