// The session record: state machine and its error lines, counters, ranking, the copy of the
// user record, the level result report and the keeping of results the server did not get.
#include "common/gam_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "net/testing/test_server_api.h"
#include "session/pending_boost_uses.h"
#include "session/pending_stage_results.h"
#include "session/testing/session_fixture.h"
#include "session/unsettled_purchases.h"
#include "ui/notice.h"

namespace prismdrop {

namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Drives the static session record and reads back its state number, counters, stored settings and
// log lines. Because that record is static, expectations such as a starting state of 1 hold only
// if each test begins from fresh values. The level report tests add a fake game server: they point
// the facade at it or at a dead address, call checkResult, let the answers arrive with
// AnswerCalls, and then compare the requests, the state and the stored queue. The plain tests at
// the end need neither session nor server and check the text forms and merge rule of the stored
// queues.
class GamStateTest : public SessionFixture {};

// ---- State machine -------------------------------------------------------------------------

TEST_F(GamStateTest, NextStateFollowsTheTable) {
  struct Case {
    int from, to;
  };
  // idle -> game -> result -> idle, and menu -> idle (never on to game).
  for (const Case c : {Case{1, 2}, Case{2, 3}, Case{3, 1}, Case{4, 1}}) {
    // Each row sets its own starting state, so a wrong step in one row can't carry over into the
    // next. It also fixes what getLastState must return after the step: for {3, 1} the state is 1
    // and the last state 3.
    GamState::setState(c.from);
    GamState::nextState();
    EXPECT_EQ(GamState::getState(), c.to) << "from " << c.from;
    EXPECT_EQ(GamState::getLastState(), c.from);
  }
  EXPECT_FALSE(log.Contains("State Error"));
}

TEST_F(GamStateTest, TheProcessStartsIdleAndNamesResolveThroughTheTable) {
  EXPECT_EQ(GamState::getState(), GamState::StateNumber("S_IDLE"));
  EXPECT_EQ(GamState::StateNumber("S_GAME"), 2);
  EXPECT_EQ(GamState::StateNumber("S_RESULT"), 3);
  EXPECT_EQ(GamState::StateNumber("S_MENU"), 4);
  // A name the table lacks resolves to -1, which is no state's number.
  EXPECT_EQ(GamState::StateNumber("S_OTHER"), -1);
}

TEST_F(GamStateTest, SetStateToAnUnknownNumberStaysAndLogsBothNumbers) {
  GamState::setState(5);
  EXPECT_EQ(GamState::getState(), 1);
  // A refused change leaves the last state alone too; recording the attempt would make a later
  // reader believe a transition took place.
  EXPECT_EQ(GamState::getLastState(), 1);
  EXPECT_TRUE(log.Contains("State Error State : 1 & Input State : 5"));
  GamState::setState(4);
  // State 4 was accepted just before, so this refusal must name 4 as the current state. 0 lies
  // just below the table's numbers 1 to 4, as 5 lies just above them.
  GamState::setState(0);
  EXPECT_EQ(GamState::getState(), 4);
  EXPECT_TRUE(log.Contains("State Error State : 4 & Input State : 0"));
}

TEST_F(GamStateTest, WithoutATableNoTransitionHappensAndEachAttemptLogs) {
  // Numbers are valid only through the table: with it empty even 2, otherwise the game state, is
  // refused and the state stays 1.
  GamState::GameStateDic.clear();
  GamState::nextState();
  GamState::setState(2);
  EXPECT_EQ(GamState::getState(), 1);
  EXPECT_TRUE(log.Contains("State Error State : 1"));
  EXPECT_TRUE(log.Contains("State Error State : 1 & Input State : 2"));
}

TEST_F(GamStateTest, StartingASessionObjectReplacesTheTable) {
  // The wrong value 9 shows that the table is replaced as a whole. Merely adding the absent names
  // would leave S_IDLE at 9 and fail the comparison.
  GamState::GameStateDic = {{"S_IDLE", 9}};
  engine::GameObject::Create("Session")->AddComponent<GamState>();
  RunFrames(1);
  EXPECT_EQ(
      GamState::GameStateDic,
      (std::map<std::string, int>{{"S_IDLE", 1}, {"S_GAME", 2}, {"S_RESULT", 3}, {"S_MENU", 4}}));
}

// ---- Counters, keys, ranking -----------------------------------------------------------------

TEST_F(GamStateTest, SetItemSetsOneCounterByTypeAndIgnoresOtherTypes) {
  struct Case {
    int type;
    uint32_t gems, bombs, stripes, packages;
  };
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so a detour through int would
  // show. Types 4 and -1 sit on either side of the valid range 0 to 3 and must leave all four
  // counters at zero.
  const Case cases[] = {{0, 4000000000u, 0, 0, 0}, {1, 0, 4000000000u, 0, 0},
                        {2, 0, 0, 4000000000u, 0}, {3, 0, 0, 0, 4000000000u},
                        {4, 0, 0, 0, 0},           {-1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    // Without the reset, the counter set by the previous row would still hold 4000000000 and break
    // the zeros expected in this one.
    GamState::Reset();
    GamState::setItem(c.type, 4000000000u);
    EXPECT_EQ(GamState::G_Gems, c.gems) << "type " << c.type;
    EXPECT_EQ(GamState::Item_ColorfulBomb, c.bombs) << "type " << c.type;
    EXPECT_EQ(GamState::Item_Stripes, c.stripes) << "type " << c.type;
    EXPECT_EQ(GamState::Item_Packages, c.packages) << "type " << c.type;
  }
}

// Three digits are a minimum width, not a limit: 42 becomes 042, while 1000 stays whole. The score
// key isn't padded, so level 7 has "Level.007.StarsCount" but "Score7". Stored progress is found
// by these exact texts, so changing either form would orphan it.
TEST_F(GamStateTest, LevelKeysPadToThreeDigitsAndWiden) {
  EXPECT_EQ(GamState::GetLevelKey(5), "Level.005.StarsCount");
  EXPECT_EQ(GamState::GetLevelKey(7), "Level.007.StarsCount");
  EXPECT_EQ(GamState::GetLevelKey(42), "Level.042.StarsCount");
  EXPECT_EQ(GamState::GetLevelKey(1000), "Level.1000.StarsCount");
  EXPECT_EQ(GamState::GetLevelKey(1234), "Level.1234.StarsCount");
  EXPECT_EQ(GamState::GetScoreKey(7), "Score7");
}

TEST_F(GamStateTest, RankDataKeepsTheReplyAndLogsTheStarTotal) {
  User::GetUserRankListReply reply;
  reply.mutable_user_rank()->set_total_count(120);
  GamState::setRankData(reply);
  EXPECT_EQ(GamState::PlayStar, 120u);
  EXPECT_TRUE(log.Contains("PlayStar : 120"));
  // A total of zero doesn't overwrite the star count: PlayStar stays 120 while rankData takes the
  // new reply. The two may therefore disagree, and the total inside rankData can't stand in for
  // PlayStar.
  reply.mutable_user_rank()->set_total_count(0);
  GamState::setRankData(reply);
  EXPECT_EQ(GamState::PlayStar, 120u);
  ASSERT_TRUE(GamState::rankData.has_value());
  EXPECT_EQ(GamState::rankData->user_rank().total_count(), 0u);
}

// ---- The user record ---------------------------------------------------------------------

User::GetUserInfoReply RecordWithStages() {
  User::GetUserInfoReply reply;
  reply.set_success(true);
  auto* info = reply.mutable_data()->mutable_info_data();
  // One more than a signed 32-bit integer can hold, so the gem count must stay unsigned all the
  // way into G_Gems.
  info->set_coin_a(2147483648u);
  // The three item values differ from each other so that a mix-up between the counters fails a
  // test.
  info->set_item_a(3);
  info->set_item_b(4);
  info->set_item_c(5);
  info->set_play_count(99);
  // Level 5 comes first and level 1 second. The order matters to the score range test, which
  // changes the entries by index: 0 is level 5 and 1 is level 1.
  auto* five = reply.mutable_data()->add_stagelist();
  five->set_stagenum(5);
  five->set_score(1200);
  five->set_star_count(2);
  auto* one = reply.mutable_data()->add_stagelist();
  one->set_stagenum(1);
  one->set_score(300);
  one->set_star_count(1);
  return reply;
}

TEST_F(GamStateTest, AReturningSessionTakesTheCountersButNeverTouchesProgressOrTheScene) {
  // The device holds 3 stars where the record lists 2, so a restore that ran by mistake would show
  // as a changed value.
  engine::Settings::SetInt("Level.005.StarsCount", 3);
  GamState::PlayStar = 7;
  GamState::setUserData(RecordWithStages(), false);
  EXPECT_EQ(GamState::G_Gems, 2147483648u);
  EXPECT_EQ(GamState::Item_ColorfulBomb, 3u);
  EXPECT_EQ(GamState::Item_Stripes, 4u);
  EXPECT_EQ(GamState::Item_Packages, 5u);
  EXPECT_EQ(GamState::PlayStar, 7u);  // the star total comes from the ranking only
  EXPECT_EQ(engine::Settings::GetInt("Level.005.StarsCount"), 3);
  EXPECT_FALSE(engine::Settings::HasKey("Score5"));
  EXPECT_FALSE(log.Contains("First Play Game"));
  EXPECT_NE(ActiveOrPendingScene(), "game");
}

TEST_F(GamStateTest, AFirstSessionStoresEveryListedLevelAndOpensTheGame) {
  // The stored 3 stars and 9000 points are both better than the record's 2 and 1200. The lower
  // values must replace them, so a first session overwrites and doesn't merge to the best.
  engine::Settings::SetInt("Level.005.StarsCount", 3);
  engine::Settings::SetInt("Score5", 9000);
  engine::Settings::SetInt("Level.002.StarsCount", 1);
  GamState::setUserData(RecordWithStages(), true);
  EXPECT_EQ(engine::Settings::GetInt("Level.005.StarsCount"), 2);  // the server's record wins
  EXPECT_EQ(engine::Settings::GetInt("Score5"), 1200);
  EXPECT_EQ(engine::Settings::GetInt("Level.001.StarsCount"), 1);
  EXPECT_EQ(engine::Settings::GetInt("Score1"), 300);
  EXPECT_EQ(engine::Settings::GetInt("Level.002.StarsCount"), 1);  // not listed: kept
  // The numbers at the end match the star counts of the listed levels, 2 for level 5 and 1 for
  // level 1. The matcher allows other log lines and doesn't check the order.
  EXPECT_THAT(log.texts(), ::testing::IsSupersetOf({"First Play Game !!!2", "First Play Game !!!1",
                                                    "First Play Game !!!"}));
  EXPECT_TRUE(SavedSettingsContain("Score5"));
  EXPECT_EQ(ActiveOrPendingScene(), "game");
}

TEST_F(GamStateTest, AServerScorePastTheIntRangeIsKeptWithoutASignChange) {
  User::GetUserInfoReply reply = RecordWithStages();
  // Scores arrive as unsigned 32-bit numbers but are stored as int. Both values here are capped at
  // 2147483647; a plain conversion would turn 2147483648 into -2147483648 and 4294967295 into -1.
  reply.mutable_data()->mutable_stagelist(0)->set_score(2147483648u);
  reply.mutable_data()->mutable_stagelist(1)->set_score(4294967295u);
  GamState::setUserData(reply, true);
  EXPECT_EQ(engine::Settings::GetInt("Score5"), 2147483647);
  EXPECT_EQ(engine::Settings::GetInt("Score1"), 2147483647);
}

TEST_F(GamStateTest, ARecordWithoutGameInfoKeepsTheCountersButStillRestores) {
  GamState::G_Gems = 40;
  User::GetUserInfoReply reply = RecordWithStages();
  // An unset message reads as all zeros in protobuf, so copying it unchecked would turn the 40
  // gems into 0. The level list is separate and is still restored.
  reply.mutable_data()->clear_info_data();
  GamState::setUserData(reply, true);
  EXPECT_EQ(GamState::G_Gems, 40u);
  EXPECT_EQ(engine::Settings::GetInt("Level.005.StarsCount"), 2);
  EXPECT_EQ(ActiveOrPendingScene(), "game");
}

TEST_F(GamStateTest, AMissingGameSceneIsLoggedAndTheRestoredProgressIsKept) {
  // The scene has to be gone before the record is applied, since setUserData itself asks for it.
  // Failing to open it must not undo or skip the saving of progress.
  RemoveGameScene();
  GamState::setUserData(RecordWithStages(), true);
  EXPECT_TRUE(log.Contains("the scene \"game\" could not be opened"));
  EXPECT_TRUE(SavedSettingsContain("Score5"));
  EXPECT_NE(ActiveOrPendingScene(), "game");
}

// ---- Level result report -------------------------------------------------------------------

class CheckResultTest : public SessionFixture {
 protected:
  // The base fixture is set up first, as the state change relies on it. A protobuf bool defaults
  // to false, so without set_success(true) each report would count as refused. Starting in state 3
  // makes the return to 1 visible.
  void SetUp() override {
    SessionFixture::SetUp();
    server.SetStageInfo.reply.set_success(true);
    GamState::setState(3);
  }
  // Assigning the new facade destroys the one held before, so a test can move from a dead address
  // to the live server halfway through.
  void UseServerAt(const std::string& address) { api = testing_server::OpenServerApi(address); }
  // Returns the level numbers in the order the fake server recorded them, which lets a test check
  // the sending order as well as the content.
  std::vector<uint32_t> ReportedStages() const {
    std::vector<uint32_t> stages;
    for (const auto& request : server.SetStageInfo.Requests())
      stages.push_back(request.stage_num());
    return stages;
  }

  // Members are destroyed in reverse order, so declaring the server before the facade keeps it
  // alive until the facade is gone.
  testing_server::FakeGameServer server;
  std::unique_ptr<ServerApi> api;
};

TEST_F(CheckResultTest, ReportsTheLevelThenReturnsToIdle) {
  UseServerAt(server.address());
  GamState::checkResult(12, 3450, 3);
  AnswerCalls();
  EXPECT_TRUE(log.Contains("checkResult12/3450/3/"));
  const auto request = server.SetStageInfo.LastRequest();
  EXPECT_EQ(request.stage_num(), 12u);
  EXPECT_EQ(request.score(), 3450u);
  EXPECT_EQ(request.star_count(), 3u);
  // An accepted report is followed by a refresh of missions and ranking, in this order.
  EXPECT_THAT(server.Calls(), ElementsAre("SetStageInfo", "GetMissionInfo", "GetUserRankList"));
  EXPECT_EQ(GamState::getState(), 1);
  // With nothing waiting, the key is absent altogether, not stored as an empty text.
  EXPECT_FALSE(engine::Settings::HasKey(kPendingStageResultsKey));
}

TEST_F(CheckResultTest, AFailedReportIsLoggedKeepsTheResultAndStillLeavesTheResultState) {
  UseServerAt(DeadAddress());
  GamState::checkResult(12, 3450, 3);
  AnswerCalls();
  EXPECT_TRUE(log.Contains("the level result stays queued"));
  EXPECT_EQ(GamState::getState(), 1);
  // The entry reads level/score/stars/change id. The id isn't known in advance, so the pattern
  // asks only for digits.
  EXPECT_THAT(engine::Settings::GetString(kPendingStageResultsKey),
              MatchesRegex("12/3450/3/[0-9]+"));
  EXPECT_TRUE(SavedSettingsContain(kPendingStageResultsKey));

  // The next report, with the server back, sends the kept result first.
  UseServerAt(server.address());
  // The failed report already moved the state to 1, so the result state has to be set again before
  // the next one.
  GamState::setState(3);
  GamState::checkResult(13, 800, 1);
  AnswerCalls();
  // The kept level 12 goes out before the new level 13, oldest first.
  EXPECT_THAT(ReportedStages(), ElementsAre(12u, 13u));
  EXPECT_FALSE(engine::Settings::HasKey(kPendingStageResultsKey));
  EXPECT_EQ(GamState::getState(), 1);
}

// A report that fails says so on screen while the game is online; while it plays offline the
// map's mark says it, so nothing more is shown. The log keeps the detail either way.
TEST_F(CheckResultTest, AFailedReportIsToldOnlineButNotOffline) {
  UseServerAt(DeadAddress());
  OfflineSession::Begin();
  GamState::checkResult(12, 3450, 3);
  AnswerCalls();
  EXPECT_EQ(Notice::CurrentText(), "");
  OfflineSession::End();
  GamState::setState(3);
  // Both halves report the same result to a dead address. Clearing the log makes sure the
  // UNAVAILABLE line found below comes from the online attempt.
  log.Clear();
  GamState::checkResult(12, 3450, 3);
  AnswerCalls();
  EXPECT_EQ(Notice::CurrentText(), kResultKeptNotice);
  EXPECT_TRUE(log.Contains("UNAVAILABLE")) << "the log keeps the detail";
}

TEST_F(CheckResultTest, AReportTheServerTookIsNotKeptWhenOnlyItsRefreshFailed) {
  UseServerAt(server.address());
  // Only the call after the report fails. Since SetStageInfo was already answered with success,
  // keeping the result would send it a second time.
  server.GetMissionInfo.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "");
  GamState::checkResult(4, 10, 1);
  AnswerCalls();
  EXPECT_TRUE(log.Contains("ServerApi.GetMissionInfo failed"));
  EXPECT_FALSE(engine::Settings::HasKey(kPendingStageResultsKey));
  EXPECT_EQ(GamState::getState(), 1);
  EXPECT_EQ(Notice::CurrentText(), "") << "the result is on the server";
}

TEST_F(CheckResultTest, ARefusedReportIsAnAnswerAndIsNotKept) {
  UseServerAt(server.address());
  // The call itself succeeds and the reply says no. That differs from an unreachable server: the
  // result isn't queued for another try, and no refresh follows.
  server.SetStageInfo.reply.set_success(false);
  GamState::checkResult(4, 10, 1);
  AnswerCalls();
  EXPECT_FALSE(engine::Settings::HasKey(kPendingStageResultsKey));
  EXPECT_THAT(server.Calls(), ElementsAre("SetStageInfo"));
}

TEST_F(CheckResultTest, KeptResultsOfOneLevelMergeToTheBest) {
  UseServerAt(DeadAddress());
  GamState::checkResult(7, 500, 3);
  AnswerCalls();
  EXPECT_TRUE(log.Contains("the level result stays queued"));
  GamState::setState(3);
  // The second play has more points but fewer stars. Each value is merged on its own, so 500/3 and
  // 900/2 become 900/3, a pair that no single play reached.
  GamState::checkResult(7, 900, 2);
  AnswerCalls();
  EXPECT_TRUE(log.Contains("the level result stays queued"));
  GamState::setState(3);
  // Another level gets its own entry behind the first instead of merging with it.
  GamState::checkResult(8, 100, 1);
  AnswerCalls();
  EXPECT_TRUE(log.Contains("the level result stays queued"));
  EXPECT_THAT(engine::Settings::GetString(kPendingStageResultsKey),
              MatchesRegex("7/900/3/[0-9]+;8/100/1/[0-9]+"));
}

TEST(PendingStageResults, TextFormRoundTripsAndSkipsMalformedEntries) {
  std::vector<std::string> errors;
  const auto results = ParseStageResults(
      "12/3450/3;;x/1/2;13/4294967295/1;5/1;7/2/3/18446744073709551615;9/1/1/0;9/1/1/2/3", &errors);
  EXPECT_THAT(results, ElementsAre(StageResult{12, 3450, 3}, StageResult{13, 4294967295u, 1},
                                   StageResult{7, 2, 3, 18446744073709551615u}));
  // The four are x/1/2 (no number), 5/1 (too few fields), 9/1/1/0 (change id 0) and 9/1/1/2/3 (too
  // many fields). The empty piece between the two semicolons is skipped without an error.
  EXPECT_EQ(errors.size(), 4u);
  // An entry read without a change id is written without one, so 12/3450/3 keeps its three fields.
  EXPECT_EQ(FormatStageResults(results), "12/3450/3;13/4294967295/1;7/2/3/18446744073709551615");
  EXPECT_TRUE(ParseStageResults("", &errors).empty());
}

TEST(PendingBoostUses, TextFormRoundTripsAndSkipsMalformedEntries) {
  std::vector<std::string> errors;
  const auto uses = ParseBoostUses(
      "Stripes/7;;Hand/3;Packages/0;Colorful_bomb/18446744073709551615;Stripes;Packages/x",
      &errors);
  // Of seven pieces two are valid, four are errors and the empty one counts as neither. The
  // largest 64-bit id must survive the round trip exactly.
  EXPECT_THAT(uses, ElementsAre(BoostUse{BoostType::Stripes, 7},
                                BoostUse{BoostType::Colorful_bomb, 18446744073709551615u}));
  EXPECT_EQ(errors.size(), 4u) << "an uncounted kind, id 0, no id, an id that is no number";
  EXPECT_EQ(FormatBoostUses(uses), "Stripes/7;Colorful_bomb/18446744073709551615");
}

TEST(UnsettledPurchases, TextFormRoundTripsAndSkipsMalformedEntries) {
  std::vector<std::string> errors;
  const auto purchases =
      ParseUnsettledPurchases("42/12;;0/12;7/4294967296;18446744073709551615/10;9;9/x", &errors);
  // Entries read id/gems. The id may use all 64 bits but the gems only 32, so 4294967296 is one
  // too many and drops its entry instead of wrapping to 0.
  EXPECT_THAT(purchases,
              ElementsAre(UnsettledPurchase{42, 12}, UnsettledPurchase{18446744073709551615u, 10}));
  EXPECT_EQ(errors.size(), 4u) << "id 0, gems past 32 bits, no gems, gems that are no number";
  EXPECT_EQ(FormatUnsettledPurchases(purchases), "42/12;18446744073709551615/10");
}

// A kept result that a later one improves takes the later one's change id: the server may hold
// the kept change already and would answer it as applied without the better values.
TEST(PendingStageResults, AnImprovedResultTakesTheNewChangeId) {
  std::vector<StageResult> results{{4, 500, 2, 11}};
  MergeStageResult(results, {4, 400, 2, 12});
  EXPECT_THAT(results, ElementsAre(StageResult{4, 500, 2, 11})) << "no better: kept as it was";
  // Only the stars improve here: the kept 500 points beat 400, 3 stars beat 2, and the merged
  // entry moves from id 11 to 13.
  MergeStageResult(results, {4, 400, 3, 13});
  EXPECT_THAT(results, ElementsAre(StageResult{4, 500, 3, 13}));
}

}  // namespace

}  // namespace prismdrop
