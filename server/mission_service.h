// GameServer.MissionServices: the mission record and the claims of mission rewards. The rules
// are in mission_rules.h; a claim is one store transaction keyed by (player, mission, step), so
// the same step pays once however many calls race for it.
#pragma once

#include <string>
#include <vector>

#include "proto/GameServer.grpc.pb.h"
#include "server/mission_rules.h"
#include "server/service_context.h"

namespace prismdrop::server {

class MissionService final : public ::GameServer::MissionServices::Service {
 public:
  explicit MissionService(const ServiceContext& context) : context_(context) {}

  grpc::Status GetMissionInfo(grpc::ServerContext*, const GameMission::GetMissionInfoReq* request,
                              GameMission::GetMissionInfoReply* reply) override;
  grpc::Status GetMissionRewardStage(grpc::ServerContext*,
                                     const GameMission::GetMissionRewardStageReq* request,
                                     GameMission::GetMissionRewardStageReply* reply) override;
  grpc::Status GetMissionRewardInviteFriend(
      grpc::ServerContext*, const GameMission::GetMissionRewardInviteFriendReq* request,
      GameMission::GetMissionRewardInviteFriendReply* reply) override;
  grpc::Status SetMissionInviteFriendProgress(
      grpc::ServerContext*, const GameMission::SetMissionInviteFriendProgressReq* request,
      GameMission::SetMissionInviteFriendProgressReply* reply) override;
  grpc::Status GetMissionStarPass(grpc::ServerContext*,
                                  const GameMission::GetMissionStarPassReq* request,
                                  GameMission::GetMissionStarPassReply* reply) override;
  grpc::Status GetMissionSevenDayLogin(grpc::ServerContext*,
                                       const GameMission::GetMissionSevenDayLoginReq* request,
                                       GameMission::GetMissionSevenDayLoginReply* reply) override;
  grpc::Status GetMissionDailyLoginReward(
      grpc::ServerContext*, const GameMission::GetMissionDailyLoginRewardReq* request,
      GameMission::GetMissionDailyLoginRewardReply* reply) override;
  grpc::Status GetMissionDailyViewAds(grpc::ServerContext*,
                                      const GameMission::GetMissionDailyViewAdsReq* request,
                                      GameMission::GetMissionDailyViewAdsReply* reply) override;

 private:
  // The outcome of one claim: whether it paid, the facts after it and the economy record.
  struct ClaimResult {
    bool claimed = false;
    MissionFacts facts;
    ::User::GameInfo game_info;
  };

  MissionFacts ReadFacts(UserId user, DayNumber today) const;
  // Claims what `kind` offers now, if anything, and answers the state after the attempt. The
  // record answered becomes the base of the session `session` (a token hash).
  ClaimResult Claim(UserId user, const std::string& session, MissionKind kind,
                    CallScope& call) const;
  // The friend ids that name another registered player, as those players' user ids.
  std::vector<std::string> RegisteredFriends(UserId user,
                                             const std::vector<std::string>& friend_ids) const;

  // The shared body of the six claim methods: authenticate, claim, fill the reply.
  template <typename Reply, typename Fill>
  grpc::Status ClaimCall(const char* method, const std::string& token, MissionKind kind,
                         Reply* reply, Fill fill) const;

  const ServiceContext& context_;
};

}  // namespace prismdrop::server
