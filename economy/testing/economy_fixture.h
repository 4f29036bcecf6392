// Test fixture for the economy: a fresh engine with the graphics, audio, level and economy
// components registered, a fixed wall clock, the session counters at their start values, and a
// scene "game" holding the wallet, the level engine, the popups with the shipped shop panels and
// pre-level boost icons, the in-level boost offer, and two in-level icons of its own ("Level/Hand"
// labelled 1, "Level/Bomb" labelled 0).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "economy/date_time_text.h"
#include "economy/init_script.h"
#include "economy/wall_clock.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"

namespace prismdrop {

// 2026-12-23T01:54:42.000Z: the moment every economy test starts at.
inline const WallTime kEconomyTestStart = *ParseDateTimeText("2026-12-23T01:54:42Z");

class EconomyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the economy test scene; `walletFields` are extra InitScript fields as JSON members
  // (",\"CapOfLife\": 5") and `extraObjects` extra root objects (", {...}"). Returns the wallet.
  InitScript& LoadGame(const std::string& walletFields = "", const std::string& extraObjects = "");
  // Unloads the scene (the wallet saves as it goes).
  void UnloadGame();
  // The scene's object at `path`; null (and the test fails) when it is missing.
  engine::GameObject* Object(const std::string& path);
  // Whether the object at `path` is shown (active itself).
  bool IsShown(const std::string& path);
  // Clip names the effects player played since the last call.
  std::vector<std::string> TakePlayedSounds();

  void RunFrames(int count) { world_->RunFrames(count); }
  // Handles the answers of every server call made so far (they come on later frames in the
  // game); nothing to wait for without a facade.
  static void AnswerCalls() {
    if (ServerApi::Instance) ServerApi::Instance->WaitForAnswers();
  }
  void Advance(std::chrono::milliseconds by) { clock_.Advance(by); }
  engine::LogCapture& log() { return world_->log(); }
  engine::testing::TestWorld& world() { return *world_; }

 private:
  std::unique_ptr<engine::testing::TestWorld> world_;
  FixedWallClock clock_{kEconomyTestStart};
};

// The economy fixture with an in-process game server behind the facade, so that uploads of the
// economy record can be read from the server's side.
class EconomyServerTest : public EconomyTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // UpdateUserData requests the server has received so far.
  size_t Uploads() const { return server_->UpdateUserData.CallCount(); }
  User::UpdateUserDataReq LastUpload() const { return server_->UpdateUserData.LastRequest(); }
  testing_server::FakeGameServer& server() { return *server_; }

 private:
  std::unique_ptr<testing_server::FakeGameServer> server_;
  std::unique_ptr<ServerApi> api_;
};

// A level icon description for the test scene: `name`, its `boostType` and count label.
std::string BoostIconJson(const std::string& name, const std::string& boostType,
                          const std::string& label);

}  // namespace prismdrop
