// The missions panel as shipped: its rows read the server's steps, goals and rewards, the lock
// sits beside "Claim", and a granted claim sends its gems flying to the gem counter with the
// cash sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gam_state.h"
#include "engine/core/game_object.h"
#include "engine/graphics/rect_transform.h"
#include "engine/graphics/text.h"
#include "net/game_messages.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "net/testing/test_server_api.h"
#include "ui/missions_panel.h"
#include "ui/reward_flight.h"
#include "ui/ui_test_fixture.h"

namespace prismdrop {

namespace {

// A stepped mission with the goals 5, 10 and 20 and the rewards 5, 5 and 10.
template <typename Stepped>
void Steps(Stepped* m, int current, bool canCollect) {
  // Only the first entry spells out std::pair; the list's type is deduced from it and the other
  // entries convert to it.
  for (const auto& [goal, reward] : {std::pair{5, 5}, {10, 5}, {20, 10}}) {
    auto* step = m->add_mission_list();
    step->set_step_goal(goal);
    step->set_reward(reward);
  }
  m->set_current_step(current);
  m->set_can_collect(canCollect);
  // The row's words do not read this field: their "of 3 steps" comes from the size of the list
  // filled above.
  m->set_finish_step(3);
}

TEST(MissionRowWords, ReadTheStepOnOfferFromTheServersRecord) {
  struct Case {
    int current;
    bool canCollect;
    const char* starGoal;
    const char* stageGoal;
    int reward;
  };
  // Each case picks one list entry. Current 1 with a reward waiting takes index 0 (goal 5),
  // current 1 without takes index 1 (goal 10), and current 3 with one waiting takes index 2 (goal
  // 20, reward 10). Current 3 without is past the end of the three steps, so the reward stays 0.
  for (const Case c : {Case{0, false, "Goal: 5 stars", "Goal: win 5 levels", 5},
                       Case{1, true, "5 stars reached!", "5 levels won!", 5},
                       Case{1, false, "Goal: 10 stars", "Goal: win 10 levels", 5},
                       Case{3, true, "20 stars reached!", "20 levels won!", 10},
                       Case{3, false, "All steps done", "All steps done", 0}}) {
    ::GameMission::GetMissionInfoReply record;
    Steps(record.mutable_star_pass(), c.current, c.canCollect);
    Steps(record.mutable_stage(), c.current, c.canCollect);
    const MissionRowWords star = RowWords(record, MissionMessage::kStarPass);
    const MissionRowWords stage = RowWords(record, MissionMessage::kStage);
    EXPECT_EQ(star.steps, "of 3 steps");
    EXPECT_EQ(star.goal, c.starGoal) << c.current << " " << c.canCollect;
    EXPECT_EQ(stage.goal, c.stageGoal) << c.current << " " << c.canCollect;
    EXPECT_EQ(star.reward, c.reward);
  }
  ::GameMission::GetMissionInfoReply record;
  // The collect flag is left unset and reads as false, which selects the "Play on" wording.
  record.mutable_seven_day_login()->mutable_mission()->set_step_goal(7);
  record.mutable_seven_day_login()->mutable_mission()->set_reward(50);
  EXPECT_EQ(RowWords(record, MissionMessage::kSevenDayLogin).goal, "Play on 7 days");
  EXPECT_EQ(RowWords(record, MissionMessage::kSevenDayLogin).reward, 50);
  record.mutable_daily_login()->set_can_collect(true);
  EXPECT_EQ(RowWords(record, MissionMessage::kDailyLogin).goal, "Ready to claim");
}

// Runs the panel of the real game scene against a fake server. A test stores its record in
// GameMessages::GameMission and its replies in `server_`, then calls Open and Claim in that order.
class MissionClaimTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadGame();
    // The cached record is global, so it is cleared here and again in TearDown to keep one test's
    // missions out of the next.
    GameMessages::GameMission.reset();
    api_ = testing_server::OpenServerApi(server_.address());
  }
  void TearDown() override {
    api_.reset();
    GameMessages::GameMission.reset();
    UiTest::TearDown();
  }
  void Open() {
    // The rows are filled from the record as it is now, so a test sets GameMission before it calls
    // Open; a later change does not reach the rows by itself.
    auto& panel = Object("CanvasGlobal/Missions");
    MissionMessage::FillPanel(panel);
    Show("CanvasGlobal/Missions");
  }
  // The row's prize button pressed, and the claim's answer handled (it comes on a later frame
  // in the game).
  void Claim(int row) {
    // This goes through the panel's own checks, so a row whose cached flag is off sends no call at
    // all.
    Object("CanvasGlobal/Missions").GetComponent<MissionMessage>()->getMissionPrize(row);
    api_->WaitForAnswers();
  }
  std::string RowText(int row, const std::string& part) {
    return Object("CanvasGlobal/Missions/Image/MissionTxt" + std::to_string(row) + "/" + part)
        .GetComponent<engine::Text>()
        ->text;
  }
  // Declared before `api_`, so the server is destroyed after the client that was opened on its
  // address.
  testing_server::FakeGameServer server_;
  std::unique_ptr<ServerApi> api_;
};

TEST_F(MissionClaimTest, RowsShowTheServersStepsAndTheLockStaysOffClaim) {
  ::GameMission::GetMissionInfoReply record;
  // Both missions stand at step 1, but only the star pass has a reward waiting. It therefore
  // speaks of index 0 (5 stars reached) while the stage row speaks of index 1 (win 10 levels).
  Steps(record.mutable_star_pass(), 1, true);
  Steps(record.mutable_stage(), 1, false);
  GameMessages::GameMission = record;
  Open();
  EXPECT_EQ(RowText(3, "MissCurrent"), "1");
  EXPECT_EQ(RowText(3, "Steps"), "of 3 steps");
  EXPECT_EQ(RowText(3, "Goal"), "5 stars reached!");
  EXPECT_EQ(RowText(3, "RewardCount"), "+5");
  EXPECT_EQ(RowText(4, "Goal"), "Goal: win 10 levels");
  // The positions are compared whether or not the lock is shown, so rows that are open now are
  // checked for their locked look too.
  for (int row = 1; row <= 4; ++row) {
    const std::string at = "CanvasGlobal/Missions/Image/MissionTxt" + std::to_string(row);
    const auto* lock = Object(at + "/MissionLock").GetComponent<engine::RectTransform>();
    const auto* button = Object(at + "/MissionPrizeBtn").GetComponent<engine::RectTransform>();
    // The label's word ("Claim" in 24 units) takes about 70 x 28 units around the label's
    // centre, 4 units above the button's.
    const engine::Vector2 words = {button->anchoredPosition.x, button->anchoredPosition.y + 4};
    // 35 is half of the 70 units of width. With the words centred at x = 100, the lock must end
    // left of 65 or begin right of 135. Adding half of sizeDelta to anchoredPosition gives the
    // lock's edge only for a centred pivot and unstretched anchors, and the comparison needs both
    // objects to share the same anchor.
    const bool apartInX = lock->anchoredPosition.x + lock->sizeDelta.x / 2 < words.x - 35 ||
                          lock->anchoredPosition.x - lock->sizeDelta.x / 2 > words.x + 35;
    // 14 is half of the 28 units of height.
    const bool apartInY = lock->anchoredPosition.y - lock->sizeDelta.y / 2 > words.y + 14 ||
                          lock->anchoredPosition.y + lock->sizeDelta.y / 2 < words.y - 14;
    // Two boxes are clear of each other as soon as they are apart on one axis, so a lock level
    // with the words passes if it sits beside them.
    EXPECT_TRUE(apartInX || apartInY) << "row " << row << ": the padlock covers Claim";
  }
}

TEST_F(MissionClaimTest, AGrantedClaimFliesItsGemsToTheCounterWithTheCashSound) {
  ::GameMission::GetMissionInfoReply record;
  record.mutable_daily_login()->set_can_collect(true);
  record.mutable_daily_login()->mutable_mission()->set_reward(5);
  GameMessages::GameMission = record;
  GamState::G_Gems = 30;
  server_.GetMissionDailyLoginReward.reply.set_success(true);
  // This is the new total, not the gain. The claim subtracts the 30 gems held when it was sent, so
  // 5 gems fly; the reward of 5 in the record plays no part in that number.
  server_.GetMissionDailyLoginReward.reply.mutable_game_info()->set_coin_a(35);
  Open();
  // Takes away the sounds made so far, so that the later check sees only those of the claim and
  // the flight.
  TakeSounds();
  Claim(MissionMessage::kDailyLogin);
  EXPECT_EQ(GamState::G_Gems, 35u);
  EXPECT_EQ(RowText(1, "Goal"), "Claimed!") << "no longer says the reward is waiting";
  EXPECT_EQ(RowText(1, "RewardCount"), "");
  engine::GameObject* layer = engine::GameObject::Find("RewardFlight");
  ASSERT_NE(layer, nullptr) << "the gems take off";
  const RewardFlight* flight = layer->GetComponent<RewardFlight>();
  EXPECT_EQ(layer->transform().childCount(), 5u) << "one gem picture per gem, a few at most";
  EXPECT_GT(flight->to.y, flight->from.y) << "up to the counter at the top";

  // The times add up from the launch: nothing has landed at 0.3 s, the first gem has landed by 0.7
  // s, and the whole flight is gone by 1.2 s.
  RunSeconds(0.3f);
  EXPECT_FALSE(flight->landed());
  const auto* first =
      layer->transform().children().front()->gameObject().GetComponent<engine::RectTransform>();
  EXPECT_GT(first->anchoredPosition.y, flight->from.y) << "on its way";
  EXPECT_LT(first->anchoredPosition.y, flight->to.y);
  RunSeconds(0.4f);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"cash"}) << "the sound as the first lands";
  RunSeconds(0.5f);
  // Searched by name again because `layer`, `flight` and `first` belong to objects that should no
  // longer exist here.
  EXPECT_EQ(engine::GameObject::Find("RewardFlight"), nullptr) << "the flight removes itself";
}

TEST_F(MissionClaimTest, ARefusedClaimLocksTheRowAndFliesNothing) {
  ::GameMission::GetMissionInfoReply record;
  Steps(record.mutable_stage(), 1, true);
  GameMessages::GameMission = record;
  // The call itself succeeds and the server says no, so this takes the answered path and not the
  // one of a failed call, which would leave the row open.
  server_.GetMissionRewardStage.reply.set_success(false);
  Open();
  Claim(MissionMessage::kStage);
  // The row is locked before the grant is looked at, and the refusal then returns before any gems
  // are launched.
  EXPECT_TRUE(Object("CanvasGlobal/Missions/Image/MissionTxt4/MissionLock").activeSelf());
  EXPECT_EQ(engine::GameObject::Find("RewardFlight"), nullptr);
}

}  // namespace

}  // namespace prismdrop
