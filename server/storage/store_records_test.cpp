// Store operations on one player's records, run against both backends: players, sessions,
// stages, economy with its ledger, achievements, login days, friends and mission claims.
#include <gmock/gmock.h>

#include "server/storage/store_test_backends.h"

namespace prismdrop::server {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Runs one set of store tests against both SQLite and PostgreSQL, so the two backends must behave
// alike. Each test starts on an empty store, passes explicit times built on kNow instead of
// reading a clock, and mostly reads state back through the store after a call, so an outcome that
// differs from what was stored shows up. Refused calls are followed by reads that look for partial
// writes. Balance changes are also checked through Ledger, where a missing, extra or reordered row
// fails the comparison.
template <typename Backend>
class StoreRecordsTest : public StoreTest<Backend> {};
TYPED_TEST_SUITE(StoreRecordsTest, Backends, BackendNames);

// The ledger as (counter, reason, delta, balance after) rows, which is what the tests compare.
std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> Ledger(Store& store,
                                                                                     UserId user) {
  // Rows keep the order ListLedger gives them, so an ElementsAre on the result checks the order of
  // the entries as well as their content.
  std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> rows;
  for (const LedgerEntry& entry : store.ListLedger(user)) {
    EXPECT_EQ(entry.user, user);
    rows.emplace_back(entry.counter, entry.reason, entry.delta, entry.balance_after);
  }
  return rows;
}

TYPED_TEST(StoreRecordsTest, GooglePlayerIsCreatedOnceAndFoundByEveryKey) {
  Store& store = *this->store_;
  const Economy starting{.coin_a = 50, .item_a = 2};
  const CreatedUser first = store.CreateGoogleUser("g-123", starting, this->kNow);
  EXPECT_TRUE(first.created);
  EXPECT_THAT(first.user.display_name, MatchesRegex("Player[0-9]+"));
  EXPECT_EQ(first.user.google_id, "g-123");

  // The second call passes other coins and a later time on purpose: if either were used, the
  // balance or the ledger below would show it.
  const CreatedUser again = store.CreateGoogleUser("g-123", Economy{.coin_a = 999}, this->kNow + 1);
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.user.id, first.user.id);
  EXPECT_EQ(again.user.display_name, first.user.display_name);
  EXPECT_EQ(store.GetEconomy(first.user.id), starting) << "a second register grants nothing";

  // Stops the test here if the player is missing, because the next lines dereference the lookup
  // results.
  ASSERT_TRUE(store.FindUserById(first.user.id));
  EXPECT_EQ(store.FindUserById(first.user.id)->google_id, "g-123");
  EXPECT_EQ(store.FindUserByGoogleId("g-123")->id, first.user.id);
  EXPECT_FALSE(store.FindUserByGoogleId("g-124"));
  EXPECT_FALSE(store.FindUserById(first.user.id + 1000));
  // Only counters with a starting amount get a row: the fields left at 0 in `starting` have none,
  // and the repeated create added none.
  EXPECT_THAT(Ledger(store, first.user.id), ElementsAre(std::tuple("coin_a", "starting", 50, 50),
                                                        std::tuple("item_a", "starting", 2, 2)));
}

TYPED_TEST(StoreRecordsTest, AccountPlayerKeepsTheCallersHashAndAccountsAreUnique) {
  Store& store = *this->store_;
  const auto user = store.CreateAccountUser("alice", "$argon2id$v=19$hash", {}, this->kNow);
  ASSERT_TRUE(user);
  // A taken account gives an empty result instead of an exception. The lookup below still finds
  // the first hash, so the refused call did not overwrite it.
  EXPECT_FALSE(store.CreateAccountUser("alice", "$argon2id$other", {}, this->kNow));
  const auto found = store.FindUserByAccount("alice");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, user->id);
  EXPECT_EQ(found->password_hash, "$argon2id$v=19$hash");
  EXPECT_TRUE(found->google_id.empty());
  EXPECT_TRUE(store.ListLedger(user->id).empty()) << "nothing was granted";
}

TYPED_TEST(StoreRecordsTest, BadTextIsRefusedAndStoresNothing) {
  Store& store = *this->store_;
  // The explicit length is needed: without it the string would end at the NUL and become a plain
  // "g", which is not a bad text.
  const std::string with_nul("g\0x", 3);
  // Empty text, an embedded NUL, bytes that never occur in UTF-8, and an overlong two-byte form of
  // "/", which UTF-8 forbids although its bit pattern looks regular.
  const std::vector<std::string> refused = {"", with_nul, "\xff\xfe", "\xc0\xaf"};
  for (const std::string& google_id : refused) {
    EXPECT_THROW(store.CreateGoogleUser(google_id, {}, this->kNow), StoreError);
  }
  // An empty password hash is refused too, and the lookup after it shows that no player was left
  // behind.
  EXPECT_THROW(store.CreateAccountUser("bob", "", {}, this->kNow), StoreError);
  EXPECT_FALSE(store.FindUserByAccount("bob"));
  // Multi-byte UTF-8 is fine.
  EXPECT_TRUE(store.CreateGoogleUser("j\xc3\xbcrgen-\xe2\x82\xac", {}, this->kNow).created);
}

TYPED_TEST(StoreRecordsTest, OperationsOnAnUnknownUserThrowANamedError) {
  Store& store = *this->store_;
  // Caught by hand because the message matters here: it must carry both the user id and the name
  // of the operation.
  try {
    store.RecordStageResult(4242, 1, 10, 1, this->kNow);
    FAIL() << "expected a StoreError";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr("unknown user 4242"));
    EXPECT_THAT(error.what(), HasSubstr("RecordStageResult"));
  }
  EXPECT_THROW(store.GetEconomy(4242), StoreError);
  EXPECT_THROW(store.CreateSession("hash", 4242, this->kNow), StoreError);
  EXPECT_THROW(store.ClaimMission(4242, "", "star_pass", 0, {}, this->kNow), StoreError);
  EXPECT_THROW(store.RecordLoginDay(4242, 1), StoreError);
  // A list query differs from the calls above: for an unknown user it returns an empty list and
  // does not throw.
  EXPECT_TRUE(store.ListStages(4242).empty());
}

TYPED_TEST(StoreRecordsTest, SessionsAreFoundUntilTheyExpire) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1");
  const UnixMicros t = this->kNow;
  store.CreateSession("aa11", user, t + 100);
  store.CreateSession("bb22", user, t + 200);
  EXPECT_EQ(store.FindSession("aa11", t), user);
  // The expiry is exclusive: a session expiring at t + 100 is still found at t + 99 and is gone at
  // t + 100.
  EXPECT_EQ(store.FindSession("aa11", t + 99), user);
  EXPECT_FALSE(store.FindSession("aa11", t + 100)) << "expired at its expiry time";
  EXPECT_FALSE(store.FindSession("cc33", t));
  // A repeated hash is an error even with a later expiry, so CreateSession cannot be used to
  // extend a session.
  EXPECT_THROW(store.CreateSession("aa11", user, t + 500), StoreError) << "hashes are unique";

  // At t + 150 only aa11 (t + 100) has expired, while bb22 (t + 200) stays. The second call
  // returns 0 because the count covers rows removed by that call alone.
  EXPECT_EQ(store.DeleteExpiredSessions(t + 150), 1u);
  EXPECT_EQ(store.DeleteExpiredSessions(t + 150), 0u);
  // Asks at time t, when aa11 had not yet expired, so a miss proves the row was deleted and not
  // just filtered out by its expiry.
  EXPECT_FALSE(store.FindSession("aa11", t));
  EXPECT_EQ(store.FindSession("bb22", t + 150), user);
}

TYPED_TEST(StoreRecordsTest, ASignInWritesItsSessionAndItsDayTogether) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1");
  EXPECT_TRUE(store.SignIn("aa11", user, this->kNow + 100, 20'000));
  // The result tells whether the day was new, not whether the sign-in worked: this one returns
  // false, yet its session bb22 is found below.
  EXPECT_FALSE(store.SignIn("bb22", user, this->kNow + 100, 20'000)) << "the day counts once";
  EXPECT_EQ(store.FindSession("aa11", this->kNow), user);
  EXPECT_EQ(store.FindSession("bb22", this->kNow), user);
  EXPECT_THAT(store.ListLoginDays(user), ::testing::ElementsAre(20'000));
  // A sign-in that fails writes neither.
  EXPECT_THROW(store.SignIn("aa11", user, this->kNow + 100, 20'001), StoreError);
  // The failed call reused the hash aa11 with a new day, 20'001. The day must be absent, or the
  // session and the day were not written as one unit.
  EXPECT_THAT(store.ListLoginDays(user), ::testing::ElementsAre(20'000));
  EXPECT_THROW(store.SignIn("cc33", 4242, this->kNow + 100, 20'001), StoreError);
}

TYPED_TEST(StoreRecordsTest, StageResultsKeepBestStarsAndBestScoreSeparately) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1");
  // One play of a stage, followed by the state expected after it. The steps build on each other,
  // so their order in the table matters.
  struct Step {
    std::uint32_t stage, score, stars;
    StageRecord best;
    bool improved;
    std::uint32_t star_total, cleared;
  };
  // Totals count the best stars per stage, not the stars of each play. After the fifth step stage
  // 1 holds 2 and stage 2 holds 3, giving 5; the last step lifts stage 1 to 3, giving 6. A stage
  // counts as cleared once its best stars are above 0.
  const Step steps[] = {
      {1, 500, 0, {1, 500, 0}, true, 0, 0},   // played, not cleared
      {1, 400, 2, {1, 500, 2}, true, 2, 1},   // more stars, lower score
      {1, 900, 1, {1, 900, 2}, true, 2, 1},   // better score, fewer stars
      {1, 100, 1, {1, 900, 2}, false, 2, 1},  // nothing better
      {2, 300, 3, {2, 300, 3}, true, 5, 2},   // a second stage
      {1, 100, 3, {1, 900, 3}, true, 6, 2},   // stage 1 up to three stars
  };
  UnixMicros now = this->kNow;
  // Zero is also the expected star_total_at while no star has been earned, as after the first
  // step.
  UnixMicros last_rise = 0;
  for (const Step& step : steps) {
    now += 10;
    // Must be read before the result is recorded, since the call itself may raise the total.
    const std::uint32_t total_before = store.GetProgress(user).star_total;
    const StageOutcome outcome =
        store.RecordStageResult(user, step.stage, step.score, step.stars, now);
    SCOPED_TRACE(::testing::Message()
                 << "stage " << step.stage << " score " << step.score << " stars " << step.stars);
    EXPECT_EQ(outcome.best, step.best);
    EXPECT_EQ(outcome.improved, step.improved);
    EXPECT_EQ(outcome.progress.star_total, step.star_total);
    EXPECT_EQ(outcome.progress.stages_cleared, step.cleared);
    // With 10 added per step, the total rises at +20, +50 and +60. The better score at +30 counts
    // as an improvement but must leave the time at +20.
    if (step.star_total > total_before) last_rise = now;
    EXPECT_EQ(outcome.progress.star_total_at, last_rise) << "moves only when the total rises";
    // Reads the progress again to check that the returned outcome is also what was stored.
    const Progress stored = store.GetProgress(user);
    EXPECT_EQ(stored.star_total, step.star_total);
    EXPECT_EQ(stored.star_total_at, last_rise);
  }
  EXPECT_THAT(store.ListStages(user), ElementsAre(StageRecord{1, 900, 3}, StageRecord{2, 300, 3}));
}

TYPED_TEST(StoreRecordsTest, AnUploadIsTheChangeFromTheSessionsBaseAndLedgersEachChange) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1", Economy{.coin_a = 100});
  store.CreateSession("s-a", user, this->kNow + 1000);
  store.CreateSession("s-b", user, this->kNow + 1000);
  EXPECT_EQ(store.SentRecord("s-a"), Economy{.coin_a = 100}) << "a new session's base";
  // The rule returns true to let an upload through. This one refuses a coin_a above the base and
  // ignores the other counters.
  const EconomyRule no_new_gems = [](const Economy& base, const Economy& uploaded) {
    return uploaded.coin_a <= base.coin_a;
  };
  const auto upload = [&](std::string_view session, const Economy& uploaded, UnixMicros at) {
    return store.ApplyEconomyUpload(user, session, uploaded, no_new_gems, "update_user_data", at);
  };

  // 150 is above the base of 100, so the rule refuses. The answer still carries the current
  // record, and the ledger at the end has no row for this attempt.
  const EconomyUpdate refused = upload("s-a", Economy{.coin_a = 150}, this->kNow);
  EXPECT_FALSE(refused.applied);
  EXPECT_EQ(refused.record, Economy{.coin_a = 100});
  EXPECT_EQ(store.GetEconomy(user), Economy{.coin_a = 100});

  const Economy bought{.coin_a = 70, .item_b = 3, .item_c = 1};
  // The session's base equals the stored record here, so applying the change (-30, +3, +1) gives
  // exactly what was uploaded.
  EXPECT_EQ(upload("s-a", bought, this->kNow + 1).record, bought);
  EXPECT_EQ(store.SentRecord("s-a"), bought);
  // s-b still holds 100 gems and nothing else: its purchase adds to s-a's.
  const Economy both{.coin_a = 60, .item_a = 1, .item_b = 3, .item_c = 1};
  // Measured from s-b's base of 100, the upload means coin_a -10 and item_a +1. Added to the
  // stored 70, 0, 3, 1 this gives 60, 1, 3, 1. The item_b and item_c missing from the upload are
  // no loss, because s-b's base had none either.
  const EconomyUpdate second = upload("s-b", Economy{.coin_a = 90, .item_a = 1}, this->kNow + 2);
  EXPECT_TRUE(second.applied);
  EXPECT_EQ(second.record, both);
  EXPECT_EQ(store.SentRecord("s-b"), both);
  // s-a uses a stripe from its own view.
  const Economy used{.coin_a = 60, .item_a = 1, .item_b = 2, .item_c = 1};
  // s-a's base is still 70, 0, 3, 1, so its coin_a of 70 means no change and only item_b drops by
  // one. The stored 60 and s-b's item_a survive.
  EXPECT_EQ(upload("s-a", Economy{.coin_a = 70, .item_b = 2, .item_c = 1}, this->kNow + 3).record,
            used);
  // s-b uses three stripes, one more than the record holds: refused, s-b now holds the record.
  const EconomyUpdate overused =
      upload("s-b", Economy{.coin_a = 60, .item_a = 1, .item_c = 1}, this->kNow + 4);
  // s-b's base holds 3 of item_b and the upload 0, a change of -3 against a stored 2. The whole
  // upload is refused; the count is not cut off at zero.
  EXPECT_FALSE(overused.applied);
  EXPECT_EQ(overused.record, used);
  EXPECT_EQ(store.SentRecord("s-b"), used);
  // An unknown session is read against the stored record.
  EXPECT_EQ(upload("s-unknown", Economy{.coin_a = 50, .item_a = 1}, this->kNow + 5).record,
            (Economy{.coin_a = 50, .item_a = 1}));

  // One row per counter that changed, and none for the two refused uploads. The last three rows
  // come from the unknown session: 50, 1, 0, 0 read against the stored 60, 1, 2, 1 gives -10, no
  // change, -2 and -1.
  EXPECT_THAT(Ledger(store, user), ElementsAre(std::tuple("coin_a", "starting", 100, 100),
                                               std::tuple("coin_a", "update_user_data", -30, 70),
                                               std::tuple("item_b", "update_user_data", 3, 3),
                                               std::tuple("item_c", "update_user_data", 1, 1),
                                               std::tuple("coin_a", "update_user_data", -10, 60),
                                               std::tuple("item_a", "update_user_data", 1, 1),
                                               std::tuple("item_b", "update_user_data", -1, 2),
                                               std::tuple("coin_a", "update_user_data", -10, 50),
                                               std::tuple("item_b", "update_user_data", -2, 0),
                                               std::tuple("item_c", "update_user_data", -1, 0)));
  const auto entries = store.ListLedger(user);
  // Entry 0 is the starting grant, so entries 1 and 2 both belong to s-a's first purchase. Their
  // rising ids give the order of rows within one upload.
  EXPECT_EQ(entries[1].at, this->kNow + 1);
  EXPECT_LT(entries[1].id, entries[2].id);
}

// A change sent again with its id (after a lost reply) is answered as applied and changes
// nothing; ids belong to their player; an upload that was refused keeps no id; old ids go.
TYPED_TEST(StoreRecordsTest, AChangeSentAgainWithItsIdIsAppliedOnce) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1", Economy{.coin_a = 100, .item_b = 2});
  const UserId other = this->NewPlayer("g-2", Economy{.coin_a = 100, .item_b = 2});
  store.CreateSession("s-1", user, this->kNow + 1000);
  const EconomyRule any = [](const Economy&, const Economy&) { return true; };
  const EconomyRule none = [](const Economy&, const Economy&) { return false; };
  const ChangeId use = 0xFEDCBA9876543210ULL;  // past 2^63: stored by its bits
  // Every call through this helper carries the same change id and time and an empty session, so
  // only the player, the upload and the rule differ.
  const auto upload = [&](UserId who, const Economy& uploaded, const EconomyRule& rule) {
    return store.ApplyEconomyUpload(who, "", uploaded, rule, "update_user_data", this->kNow, use);
  };

  // A refused upload must not use up the id, or the next call, which sends the same id, would be
  // answered as a repeat and change nothing.
  EXPECT_FALSE(upload(user, Economy{.coin_a = 100, .item_b = 1}, none).applied);
  const EconomyUpdate first = upload(user, Economy{.coin_a = 100, .item_b = 1}, any);
  EXPECT_TRUE(first.applied);
  EXPECT_FALSE(first.repeated);
  // Sent again from a record that already holds the use: answered, nothing changed.
  const EconomyUpdate again = upload(user, Economy{.coin_a = 100, .item_b = 0}, any);
  EXPECT_TRUE(again.applied);
  EXPECT_TRUE(again.repeated);
  EXPECT_EQ(again.record, (Economy{.coin_a = 100, .item_b = 1}));
  EXPECT_EQ(store.GetEconomy(user).item_b, 1u);
  // The same id from another player is a new change, since ids are kept per player.
  EXPECT_FALSE(upload(other, Economy{.coin_a = 100, .item_b = 1}, any).repeated);

  const StageOutcome result = store.RecordStageResult(user, 1, 500, 2, this->kNow, 7);
  EXPECT_FALSE(result.repeated);
  // Sends a better result under the used id 7 on purpose. The answer gives the stored best of 500
  // points and 2 stars, so the new numbers were not taken in.
  const StageOutcome resent = store.RecordStageResult(user, 1, 900, 3, this->kNow, 7);
  EXPECT_TRUE(resent.repeated);
  EXPECT_EQ(resent.best, (StageRecord{1, 500, 2}));
  EXPECT_THAT(store.ListStages(user), ElementsAre(StageRecord{1, 500, 2}));
  EXPECT_FALSE(store.RecordStageResult(user, 1, 600, 2, this->kNow).repeated) << "no id";

  // The cutoff is exclusive: changes applied at kNow are not before kNow. One microsecond later
  // three ids go: one upload for each player and stage change 7. The result sent without an id
  // left nothing to delete.
  EXPECT_EQ(store.DeleteAppliedChangesBefore(this->kNow), 0u);
  EXPECT_EQ(store.DeleteAppliedChangesBefore(this->kNow + 1), 3u);
  // Once its id is deleted, a resent change counts as new. Ids must therefore be kept for as long
  // as a client may still retry.
  EXPECT_FALSE(store.RecordStageResult(user, 1, 900, 3, this->kNow + 2, 7).repeated);
}

TYPED_TEST(StoreRecordsTest, TheRecordSentToASessionIsKeptUntilTheNextOne) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1", Economy{.coin_a = 5});
  EXPECT_EQ(store.SentRecord("s-none"), std::nullopt);
  store.CreateSession("s-1", user, this->kNow + 1000);
  // Changes only what the session is taken to hold. The stored record stays at 5, which the claim
  // below relies on.
  store.RememberSentRecord("s-1", Economy{.coin_a = 7, .item_e = 4294967295u});
  EXPECT_EQ(store.SentRecord("s-1"), (Economy{.coin_a = 7, .item_e = 4294967295u}));
  // A claim's answer becomes the base, paid or not.
  store.ClaimMission(user, "s-1", "star_pass", 1, Reward{.coin_a = 20}, this->kNow);
  // The reward is added to the stored 5, not to the remembered 7, and the resulting 25 replaces
  // the whole base, item_e included.
  EXPECT_EQ(store.SentRecord("s-1"), Economy{.coin_a = 25});
  // Empties the base so that the next claim, which pays nothing because the step is taken, visibly
  // sets it back to 25.
  store.RememberSentRecord("s-1", Economy{});
  store.ClaimMission(user, "s-1", "star_pass", 1, Reward{.coin_a = 20}, this->kNow);
  EXPECT_EQ(store.SentRecord("s-1"), Economy{.coin_a = 25});
}

TYPED_TEST(StoreRecordsTest, CountersKeepTheirFullUnsignedRange) {
  Store& store = *this->store_;
  // All three values lie above the signed 32-bit maximum, so a backend that stored them as signed
  // 32-bit numbers would not return them unchanged.
  const Economy high{.coin_a = 0xFFFFFFFFu, .coin_b = 0x80000000u, .item_e = 0xFFFFFFFEu};
  const UserId user = this->NewPlayer("g-1", high);
  EXPECT_EQ(store.GetEconomy(user), high);
  // Lifts item_e from 2^32-2 to exactly 2^32-1, the highest value that must still be accepted.
  const ClaimOutcome claimed =
      store.ClaimMission(user, "", "star_pass", 0, Reward{.item_e = 1}, this->kNow);
  EXPECT_TRUE(claimed.claimed);
  EXPECT_EQ(claimed.record.item_e, 0xFFFFFFFFu);
  EXPECT_THROW(store.ClaimMission(user, "", "star_pass", 1, Reward{.coin_a = 1}, this->kNow),
               StoreError)
      << "a reward past 2^32-1 is refused";
  EXPECT_EQ(store.ListClaims(user).size(), 1u) << "the refused claim was not recorded";
  EXPECT_EQ(store.GetEconomy(user).coin_a, 0xFFFFFFFFu);
}

TYPED_TEST(StoreRecordsTest, MissionStepIsClaimedOnceWithItsRewardAndLedger) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1", Economy{.coin_a = 5});
  const Reward gems{.coin_a = 20};

  const ClaimOutcome first = store.ClaimMission(user, "", "star_pass", 1, gems, this->kNow);
  EXPECT_TRUE(first.claimed);
  EXPECT_EQ(first.record.coin_a, 25u);
  // A repeated claim is not an error: it returns claimed as false with the current record, so the
  // balance stays at 25.
  const ClaimOutcome second = store.ClaimMission(user, "", "star_pass", 1, gems, this->kNow + 1);
  EXPECT_FALSE(second.claimed);
  EXPECT_EQ(second.record.coin_a, 25u);
  // Steps of one mission are claimed separately, so step 2 pays again after step 1.
  EXPECT_TRUE(store.ClaimMission(user, "", "star_pass", 2, gems, this->kNow + 2).claimed);
  EXPECT_TRUE(
      store.ClaimMission(user, "", "daily_login", 1, Reward{.item_a = 1}, this->kNow + 3).claimed);
  EXPECT_TRUE(store.ClaimMission(user, "", "seven_day_login", 0, Reward{}, this->kNow + 4).claimed)
      << "a step without a reward can be claimed";
  EXPECT_FALSE(
      store.ClaimMission(user, "", "seven_day_login", 0, Reward{}, this->kNow + 5).claimed);

  // Claims come sorted by mission name and then step, not by time: star_pass was claimed first but
  // is listed after the other two missions.
  const auto claims = store.ListClaims(user);
  ASSERT_EQ(claims.size(), 4u);
  EXPECT_EQ(claims[0].mission, "daily_login");
  EXPECT_EQ(claims[1].mission, "seven_day_login");
  EXPECT_EQ(claims[2].mission, "star_pass");
  EXPECT_EQ(claims[2].step, 1);
  // Still the time of the first claim; the repeat at kNow + 1 did not move it.
  EXPECT_EQ(claims[2].at, this->kNow);
  EXPECT_EQ(claims[3].step, 2);
  EXPECT_EQ(store.GetEconomy(user), (Economy{.coin_a = 45, .item_a = 1}));
  // The claim with an empty reward is recorded as a claim but has no ledger row, because no
  // counter changed.
  EXPECT_THAT(Ledger(store, user), ElementsAre(std::tuple("coin_a", "starting", 5, 5),
                                               std::tuple("coin_a", "mission:star_pass", 20, 25),
                                               std::tuple("coin_a", "mission:star_pass", 20, 45),
                                               std::tuple("item_a", "mission:daily_login", 1, 1)));
}

TYPED_TEST(StoreRecordsTest, AchievementsLoginDaysAndFriendsAreKeptPerPlayer) {
  Store& store = *this->store_;
  const UserId user = this->NewPlayer("g-1");
  const UserId other = this->NewPlayer("g-2");

  store.SetAchievement(user, 3, true, this->kNow);
  store.SetAchievement(user, 1, true, this->kNow);
  // Setting an achievement again replaces its state and time, so the list has one entry for 3,
  // sorted by id and not by the order of the calls.
  store.SetAchievement(user, 3, false, this->kNow + 7);
  EXPECT_THAT(store.ListAchievements(user),
              ElementsAre(AchievementRecord{1, true, this->kNow},
                          AchievementRecord{3, false, this->kNow + 7}));

  EXPECT_TRUE(store.RecordLoginDay(user, 19'700));
  EXPECT_FALSE(store.RecordLoginDay(user, 19'700)) << "a day counts once";
  // An earlier day may be recorded after a later one, and the list still comes out in day order.
  EXPECT_TRUE(store.RecordLoginDay(user, 19'698));
  EXPECT_THAT(store.ListLoginDays(user), ElementsAre(19'698, 19'700));

  // Returns the player's total number of friends, not the number added: the repeated f1 counts
  // once, and the next call adds only f3 yet returns 3.
  EXPECT_EQ(store.AddInvitedFriends(user, {"f1", "f2", "f1"}, this->kNow), 2u);
  EXPECT_EQ(store.AddInvitedFriends(user, {"f2", "f3"}, this->kNow), 3u);
  // The valid f4 stands before the empty id, so the unchanged count also shows that nothing was
  // kept from the start of the batch.
  EXPECT_THROW(store.AddInvitedFriends(user, {"f4", ""}, this->kNow), StoreError);
  EXPECT_EQ(store.CountInvitedFriends(user), 3u) << "a refused batch adds nothing";

  // The second player shares the store but was given nothing, so an entry here would mean a query
  // ignores its user.
  EXPECT_TRUE(store.ListAchievements(other).empty());
  EXPECT_TRUE(store.ListLoginDays(other).empty());
  EXPECT_EQ(store.CountInvitedFriends(other), 0u);
}

}  // namespace
}  // namespace prismdrop::server
