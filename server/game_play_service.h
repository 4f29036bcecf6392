// GameServer.GamePlayServices: the player's record, stage results, the ranking, the economy
// record uploads and the achievements.
#pragma once

#include <span>

#include "proto/GameServer.grpc.pb.h"
#include "server/service_context.h"

namespace prismdrop::server {

// The achievement catalogue: ids a client may set, with their names.
struct Achievement {
  uint32_t id;
  const char* name;
};
std::span<const Achievement> AchievementCatalogue();

class GamePlayService final : public ::GameServer::GamePlayServices::Service {
 public:
  explicit GamePlayService(const ServiceContext& context) : context_(context) {}

  grpc::Status GetUserInfo(grpc::ServerContext*, const ::User::GetUserInfoReq* request,
                           ::User::GetUserInfoReply* reply) override;
  grpc::Status SetStageInfo(grpc::ServerContext*, const ::User::SetStageInfoReq* request,
                            ::User::SetStageInfoReply* reply) override;
  grpc::Status GetUserRankList(grpc::ServerContext*, const ::User::GetUserRankListReq* request,
                               ::User::GetUserRankListReply* reply) override;
  grpc::Status GetAchievement(grpc::ServerContext*, const ::User::GetAchievementReq* request,
                              ::User::GetAchievementReply* reply) override;
  grpc::Status UpdateUserData(grpc::ServerContext*, const ::User::UpdateUserDataReq* request,
                              ::User::UpdateUserDataReply* reply) override;
  grpc::Status SetAchievement(grpc::ServerContext*, const ::User::SetAchievementReq* request,
                              ::User::SetAchievementReply* reply) override;
  grpc::Status GetDailyReward(grpc::ServerContext*, const ::User::GetDailyRewardReq* request,
                              ::User::GetDailyRewardReply* reply) override;

 private:
  const ServiceContext& context_;
};

}  // namespace prismdrop::server
