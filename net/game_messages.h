// GameMessages: the process-wide cache of the last mission record fetched from the server.
#pragma once

#include <optional>

#include "proto/GameMission.pb.h"

namespace prismdrop {

class GameMessages {
 public:
  // The last GetMissionInfo reply; absent until the first one. Only ServerApi::GetMissionInfo
  // writes it; the main buttons and the missions panel read it.
  static std::optional<::GameMission::GetMissionInfoReply> GameMission;
};

}  // namespace prismdrop
