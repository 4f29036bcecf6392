// The missions panel: rows filled from the cached mission record, claims through the facade,
// the locked look after a claim.
#include <gtest/gtest.h>

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/graphics/button.h"
#include "engine/graphics/image.h"
#include "engine/graphics/text.h"
#include "engine/testing/test_world.h"
#include "net/game_messages.h"
#include "net/server_api.h"
#include "net/server_error.h"
#include "net/testing/fake_game_server.h"
#include "net/testing/test_server_api.h"
#include "ui/gui_events.h"
#include "ui/missions_panel.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

using engine::testing::TestWorld;

// Builds the smallest scene the panel needs: four rows with a lock, a button, a step text and the
// two prize pictures. The rows have no "Steps", "Goal" or "RewardCount" part, and filling the
// panel skips parts it cannot find. The step text starts as "-" so that a test can tell an
// untouched row from a filled one.
std::string MissionsScene() {
  std::string rows;
  // Rows count from 1 to match the numbers of MissionMessage, and each row but the first is
  // preceded by a comma to keep the JSON valid.
  for (int i = 1; i <= 4; ++i) {
    rows += std::string(i > 1 ? "," : "") + R"({"name": "MissionTxt)" + std::to_string(i) +
            R"(", "children": [
              {"name": "MissionLock"},
              {"name": "MissionPrizeBtn", "components": [{"type": "Image"}, {"type": "Button"}]},
              {"name": "MissCurrent", "components": [{"type": "Text", "text": "-"}]},
              {"name": "MissionPrize"}, {"name": "MissionPrize1", "active": false}]})";
  }
  return R"({"objects": [{"name": "Buttons"}, {"name": "CanvasGlobal", "children": [
    {"name": "Missions", "active": false, "children": [{"name": "Image", "children": [)" +
         rows + "]}]}]}]}";
}

// Opens the panel through the menu event and claims through the panel's component, with a fake
// server answering. The record, the game state and the gems are global, so they are reset on both
// sides of each test.
class MissionsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GamState::Reset();
    // Open looks up "S_IDLE" by name, so the table of states is built before any test runs.
    GamState::BuildStateTable();
    GameMessages::GameMission.reset();
    // A scene that fails to load ends SetUp here, before the lookups below ask for its objects.
    ASSERT_TRUE(world_.LoadScene(MissionsScene()));
    events_ = TestWorld::Get("Buttons").AddComponent<GUIEvents>();
    panel_ = TestWorld::Get("CanvasGlobal/Missions").AddComponent<MissionMessage>();
    api_ = testing_server::OpenServerApi(server_.address());
  }
  void TearDown() override {
    api_.reset();
    GamState::Reset();
    GameMessages::GameMission.reset();
  }
  // Only the flags and steps are set and the step lists stay empty. The star pass always stands at
  // 6, so its text can be told from the stage's default of 3.
  static ::GameMission::GetMissionInfoReply Record(bool daily, bool seven, bool star, bool stage,
                                                   uint32_t stageStep = 3) {
    ::GameMission::GetMissionInfoReply r;
    r.set_success(true);
    r.mutable_daily_login()->set_can_collect(daily);
    r.mutable_seven_day_login()->set_can_collect(seven);
    r.mutable_star_pass()->set_can_collect(star);
    r.mutable_star_pass()->set_current_step(6);
    r.mutable_stage()->set_can_collect(stage);
    r.mutable_stage()->set_current_step(stageStep);
    return r;
  }
  void Open() {
    // Set on each call, so that a second Open in the same test starts from the same state as the
    // first.
    GamState::setState(GamState::StateNumber("S_IDLE"));
    events_->MissionMenu();
  }
  static engine::GameObject& Part(int row, const std::string& part) {
    return TestWorld::Get("CanvasGlobal/Missions/Image/MissionTxt" + std::to_string(row) + "/" +
                          part);
  }
  // Open look: lock hidden, button clickable and white.
  static bool LooksOpen(int row) {
    auto& button = Part(row, "MissionPrizeBtn");
    const bool clickable = button.GetComponent<engine::Button>()->interactable;
    const engine::Color c = button.GetComponent<engine::Image>()->color();
    // White has a red part of 1 and the locked grey one of 0.5, so the red part alone tells the
    // two looks apart.
    EXPECT_EQ(clickable, c.r == 1.0f) << "row " << row << " mixes the two looks";
    EXPECT_EQ(Part(row, "MissionLock").activeSelf(), !clickable) << "row " << row;
    if (!clickable) {
      EXPECT_EQ(c.a, 1.0f) << "grey, not faded";
    }
    return clickable;
  }

  TestWorld world_;
  // Declared before `api_`, so the server is destroyed after the client that talks to it.
  testing_server::FakeGameServer server_;
  std::unique_ptr<ServerApi> api_;
  GUIEvents* events_ = nullptr;
  MissionMessage* panel_ = nullptr;
};

TEST_F(MissionsPanelTest, OpeningFillsEveryRowFromTheRecord) {
  // Open and locked rows alternate, so a row that read its neighbour's flag would show the wrong
  // look.
  GameMessages::GameMission = Record(true, false, true, false);
  Open();
  EXPECT_TRUE(TestWorld::Get("CanvasGlobal/Missions").activeSelf());
  EXPECT_TRUE(LooksOpen(1));
  EXPECT_FALSE(LooksOpen(2));
  EXPECT_TRUE(LooksOpen(3));
  EXPECT_FALSE(LooksOpen(4));
  EXPECT_EQ(Part(3, "MissCurrent").GetComponent<engine::Text>()->text, "6");
  EXPECT_EQ(Part(4, "MissCurrent").GetComponent<engine::Text>()->text, "3");
}

TEST_F(MissionsPanelTest, TheStagePrizePictureChangesAtTenStepsOnlyWhenNothingIsToCollect) {
  // While a reward waits, the picture changes at step 11, since the step count then includes the
  // one not yet collected; 10 is below that.
  GameMessages::GameMission = Record(false, false, false, true, 10);
  Open();
  EXPECT_TRUE(Part(4, "MissionPrize").activeSelf()) << "collectable at 10: still the first prize";
  EXPECT_FALSE(Part(4, "MissionPrize1").activeSelf());

  // With nothing to collect the limit is 10, so the same step count now changes the picture. This
  // case has to come second, because filling the panel only ever switches to MissionPrize1 and
  // never back.
  GameMessages::GameMission = Record(false, false, false, false, 10);
  Open();
  EXPECT_FALSE(Part(4, "MissionPrize").activeSelf());
  EXPECT_TRUE(Part(4, "MissionPrize1").activeSelf());
}

TEST_F(MissionsPanelTest, WithoutARecordThePanelOpensAsTheSceneSetItUp) {
  Open();
  EXPECT_TRUE(TestWorld::Get("CanvasGlobal/Missions").activeSelf());
  EXPECT_EQ(Part(3, "MissCurrent").GetComponent<engine::Text>()->text, "-");
  // Without a record the claim returns before it reaches the server. Waiting for answers first
  // makes sure that a call sent by mistake would be seen in the list.
  panel_->getMissionPrize(1);
  api_->WaitForAnswers();
  EXPECT_TRUE(server_.Calls().empty());
}

TEST_F(MissionsPanelTest, ALockedRowClaimsNothing) {
  GameMessages::GameMission = Record(false, false, false, false);
  Open();
  // Types 0 and 5 lie just outside the four rows and count as not collectable, like the locked
  // rows between them.
  for (int type = 0; type <= 5; ++type) panel_->getMissionPrize(type);
  api_->WaitForAnswers();
  EXPECT_TRUE(server_.Calls().empty());
}

TEST_F(MissionsPanelTest, ARefusedDailyClaimStillLocksTheRowAlsoOnReopening) {
  GameMessages::GameMission = Record(true, true, false, false);
  // A refusal is still an answered call, so the daily flag in the cached record is cleared just as
  // after a grant.
  server_.GetMissionDailyLoginReward.reply.set_success(false);
  Open();
  panel_->getMissionPrize(MissionMessage::kDailyLogin);
  api_->WaitForAnswers();
  EXPECT_EQ(server_.Calls(), std::vector<std::string>{"GetMissionDailyLoginReward"});
  EXPECT_FALSE(LooksOpen(1));
  EXPECT_TRUE(LooksOpen(2));
  EXPECT_FALSE(GameMessages::GameMission->daily_login().can_collect());
  // Opening fills the rows from the record again, so only the cleared flag keeps this row locked;
  // the look set by the claim would be overwritten.
  Open();
  EXPECT_FALSE(LooksOpen(1));
}

TEST_F(MissionsPanelTest, ASevenDayClaimTakesTheServersGems) {
  GameMessages::GameMission = Record(false, true, false, false);
  server_.GetMissionSevenDayLogin.reply.set_success(true);
  server_.GetMissionSevenDayLogin.reply.mutable_game_info()->set_coin_a(120);
  Open();
  panel_->getMissionPrize(MissionMessage::kSevenDayLogin);
  api_->WaitForAnswers();
  // The panel never writes the gems itself; it only reads them before and after the call to learn
  // the gain.
  EXPECT_EQ(GamState::G_Gems, 120u);
  EXPECT_FALSE(LooksOpen(2));
}

TEST_F(MissionsPanelTest, AStarPassClaimRefreshesTheRecordAndReopeningFollowsIt) {
  GameMessages::GameMission = Record(false, false, true, false);
  server_.GetMissionStarPass.reply.set_success(true);
  ::GameMission::GetMissionInfoReply refreshed = Record(false, false, true, false);
  refreshed.mutable_star_pass()->set_current_step(7);
  server_.GetMissionInfo.reply = refreshed;
  Open();
  panel_->getMissionPrize(MissionMessage::kStarPass);
  api_->WaitForAnswers();
  // A granted star pass claim is followed by a fetch of the whole record, and both calls are over
  // once the wait returns.
  EXPECT_EQ(server_.Calls(), (std::vector<std::string>{"GetMissionStarPass", "GetMissionInfo"}));
  EXPECT_FALSE(LooksOpen(3)) << "locked after the claim";
  // The answer locks the row but does not fill the panel again, so the old step stays until the
  // next Open although the record already holds 7.
  EXPECT_EQ(Part(3, "MissCurrent").GetComponent<engine::Text>()->text, "6") << "not refreshed yet";
  Open();
  EXPECT_TRUE(LooksOpen(3)) << "the server says it is open again";
  EXPECT_EQ(Part(3, "MissCurrent").GetComponent<engine::Text>()->text, "7");
}

TEST_F(MissionsPanelTest, AFailedClaimLeavesTheRowAndTheRecord) {
  GameMessages::GameMission = Record(false, false, false, true);
  // The call itself fails here, unlike a refusal: the claim carries an error, shows the notice and
  // returns before the row is locked or any flag is cleared.
  server_.GetMissionRewardStage.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "down");
  Open();
  panel_->getMissionPrize(MissionMessage::kStage);
  api_->WaitForAnswers();
  EXPECT_EQ(Notice::CurrentText(), kClaimFailedNotice);
  // The row stays open and the flag stays set, so the player can press the same button again.
  EXPECT_TRUE(LooksOpen(4));
  EXPECT_TRUE(GameMessages::GameMission->stage().can_collect());
}

}  // namespace

}  // namespace prismdrop
