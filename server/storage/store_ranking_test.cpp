// Ranking against both backends: order by star total, ties to whoever reached it first, ranks
// counted from 0, the number of ranked players, and a cross-check with a plain sort.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

#include "server/storage/store_test_backends.h"

namespace prismdrop::server {
namespace {

template <typename Backend>
class StoreRankingTest : public StoreTest<Backend> {};
TYPED_TEST_SUITE(StoreRankingTest, Backends, BackendNames);

std::vector<std::pair<UserId, std::uint32_t>> Entries(const std::vector<RankEntry>& top) {
  std::vector<std::pair<UserId, std::uint32_t>> entries;
  for (const RankEntry& entry : top) entries.emplace_back(entry.user, entry.rank);
  return entries;
}

TYPED_TEST(StoreRankingTest, TiesGoToWhoReachedTheTotalFirst) {
  Store& store = *this->store_;
  const UnixMicros t = this->kNow;
  const UserId late = this->NewPlayer("late");
  const UserId early = this->NewPlayer("early");
  const UserId leader = this->NewPlayer("leader");
  const UserId idle = this->NewPlayer("idle");
  store.RecordStageResult(late, 1, 10, 3, t + 1);
  store.RecordStageResult(early, 1, 10, 2, t + 2);
  store.RecordStageResult(late, 2, 10, 2, t + 5);   // late reaches 5 at t+5
  store.RecordStageResult(early, 2, 10, 3, t + 4);  // early reaches 5 at t+4
  store.RecordStageResult(leader, 1, 10, 3, t + 9);
  store.RecordStageResult(leader, 2, 10, 3, t + 9);
  store.RecordStageResult(late, 2, 99, 1, t + 20);  // a better score alone changes no rank
  store.RecordStageResult(idle, 1, 10, 0, t + 3);   // played, no stars: not ranked

  const Ranking ranking = store.GetRanking(late, 5);
  EXPECT_THAT(
      Entries(ranking.top),
      ::testing::ElementsAre(std::pair(leader, 0u), std::pair(early, 1u), std::pair(late, 2u)));
  EXPECT_EQ(ranking.top[0].star_total, 6u);
  EXPECT_EQ(ranking.top[0].display_name, store.FindUserById(leader)->display_name);
  EXPECT_EQ(ranking.ranked_players, 3u);
  ASSERT_TRUE(ranking.own);
  EXPECT_EQ(ranking.own->user, late);
  EXPECT_EQ(ranking.own->rank, 2u);
  EXPECT_EQ(ranking.own->star_total, 5u);

  EXPECT_FALSE(store.GetRanking(idle, 5).own) << "no stars, no rank";
  EXPECT_EQ(store.GetRanking(leader, 1).top.size(), 1u);
  EXPECT_TRUE(store.GetRanking(leader, 0).top.empty());
  EXPECT_EQ(store.GetRanking(leader, 0).own->rank, 0u);
}

TYPED_TEST(StoreRankingTest, EqualTimesFallBackToTheLowerId) {
  Store& store = *this->store_;
  const UserId first = this->NewPlayer("a");
  const UserId second = this->NewPlayer("b");
  store.RecordStageResult(second, 1, 0, 2, this->kNow);
  store.RecordStageResult(first, 1, 0, 2, this->kNow);
  EXPECT_EQ(store.GetRanking(second, 5).own->rank, 1u);
  EXPECT_EQ(store.GetRanking(first, 5).own->rank, 0u);
}

TYPED_TEST(StoreRankingTest, RanksMatchASortOfEveryPlayerAcrossManyTotals) {
  Store& store = *this->store_;
  // Stars per result are not capped by the store, so a few results spread the totals over
  // several rank blocks (64 totals each), with many ties in total and in time.
  std::mt19937 random(20260101);
  struct Expected {
    std::uint32_t total = 0;
    UnixMicros at = 0;
  };
  std::map<UserId, Expected> players;
  std::map<std::pair<UserId, std::uint32_t>, std::uint32_t> best;
  for (int i = 0; i < 30; ++i) players[this->NewPlayer("p" + std::to_string(i))] = {};
  const std::vector<std::uint32_t> star_choices = {0, 1, 2, 3, 31, 62, 63, 64, 65, 127, 128};
  for (int round = 0; round < 3; ++round) {
    for (auto& [user, expected] : players) {
      const std::uint32_t stage = 1 + random() % 3;
      const std::uint32_t stars = star_choices[random() % star_choices.size()];
      const UnixMicros at = this->kNow + static_cast<UnixMicros>(random() % 4);  // equal times
      std::uint32_t& stage_best = best[{user, stage}];
      if (stars > stage_best) {
        expected.total += stars - stage_best;
        expected.at = at;
        stage_best = stars;
      }
      store.RecordStageResult(user, stage, 0, stars, at);
    }
  }

  std::vector<UserId> order;
  for (const auto& [user, expected] : players) {
    if (expected.total > 0) order.push_back(user);
  }
  std::sort(order.begin(), order.end(), [&](UserId a, UserId b) {
    const Expected& x = players[a];
    const Expected& y = players[b];
    return std::tie(y.total, x.at, a) < std::tie(x.total, y.at, b);
  });

  const Ranking all = store.GetRanking(order.empty() ? 1 : order.front(), 100);
  ASSERT_EQ(all.top.size(), order.size());
  EXPECT_EQ(all.ranked_players, order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(all.top[i].user, order[i]) << "position " << i;
    EXPECT_EQ(all.top[i].star_total, players[order[i]].total);
  }
  for (const auto& [user, expected] : players) {
    const auto own = store.GetRanking(user, 0).own;
    if (expected.total == 0) {
      EXPECT_FALSE(own);
      continue;
    }
    ASSERT_TRUE(own);
    const auto position = std::find(order.begin(), order.end(), user) - order.begin();
    EXPECT_EQ(own->rank, static_cast<std::uint32_t>(position)) << "user " << user;
  }
}

}  // namespace
}  // namespace prismdrop::server
