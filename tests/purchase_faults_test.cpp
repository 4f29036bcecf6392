// Purchases during an outage, against the real game server (in-process, on SQLite) behind the
// tests' fault proxy: whether the connection is refused or the server answers nothing, the
// wallet charges nothing, the server's record and ledger are unchanged and the player is told;
// once the server is back the same purchase goes through.
#include <gtest/gtest.h>

#include <functional>

#include "common/gam_state.h"
#include "economy/init_script.h"
#include "economy/testing/economy_fixture.h"
#include "net/server_api.h"
#include "net/testing/fault_proxy.h"
#include "net/testing/reachability.h"
#include "net/testing/test_server_api.h"
#include "server/testing/server_harness.h"
#include "session/pending_boost_uses.h"
#include "session/unsettled_purchases.h"
#include "ui/notice.h"

namespace prismdrop {
namespace {

using prismdrop::server::testing::TempDir;
using prismdrop::server::testing::TestServer;
using testing_server::Fault;
using testing_server::FaultName;
using testing_server::FaultProxy;

struct Purchase {
  const char* name;
  uint32_t price;
  uint32_t stripes;  // the stripes it adds
  std::function<void(InitScript&, InitScript::PurchaseDone)> start;
};

const Purchase kPurchases[] = {
    {"stripes", 15, 1,
     [](InitScript& wallet, InitScript::PurchaseDone done) {
       wallet.BuyBoost(BoostType::Stripes, 15, 1, std::move(done));
     }},
    {"life_refill", 12, 0,
     [](InitScript& wallet, InitScript::PurchaseDone done) {
       wallet.SpendGems(12, std::move(done));
     }},
};

// Makes `purchase` as a shop's button does and waits for its answer; whether it was delivered.
bool Buy(InitScript& wallet, const Purchase& purchase) {
  bool delivered = false;
  purchase.start(wallet, [&](bool bought) { delivered = bought; });
  if (ServerApi::Instance) ServerApi::Instance->WaitForAnswers();
  return delivered;
}

struct Case {
  Fault fault;
  const Purchase* purchase;
};

class PurchaseFaultsTest : public EconomyTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    server = std::make_unique<TestServer>("sqlite:" + serverDir.path() + "/server.sqlite");
    proxy = std::make_unique<FaultProxy>(server->endpoint());
    api = testing_server::OpenServerApi(proxy->endpoint(), std::chrono::milliseconds(2000));
    const auto reply = api->Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "g-outage", "");
    ASSERT_TRUE(reply.success());
    player = std::stoll(reply.user_id());
    GamState::setUserData(api->GetUserInfo(), false);
  }
  void TearDown() override {
    api.reset();
    proxy.reset();
    server.reset();
    EconomyTest::TearDown();
  }
  void ExpectSessionHoldsTheServersRecord() {
    const prismdrop::server::Economy record = server->store().GetEconomy(player);
    EXPECT_EQ(GamState::G_Gems, record.coin_a);
    EXPECT_EQ(GamState::Item_Stripes, record.item_b);
  }

  TempDir serverDir;
  std::unique_ptr<TestServer> server;
  std::unique_ptr<FaultProxy> proxy;
  std::unique_ptr<ServerApi> api;
  prismdrop::server::UserId player = 0;
};

class PurchaseWithAWaitingUseTest : public PurchaseFaultsTest {};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Fault fault : {Fault::kRefuse, Fault::kDrop}) {
    for (const Purchase& purchase : kPurchases) cases.push_back({fault, &purchase});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Outages, PurchaseFaultsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& test) {
                           return std::string(FaultName(test.param.fault)) + "_" +
                                  test.param.purchase->name;
                         });

TEST_P(PurchaseFaultsTest, APurchaseDuringAnOutageChargesNothingAndSaysSo) {
  InitScript& wallet = LoadGame();
  const auto ledger = server->store().ListLedger(player).size();
  const uint32_t gems = GamState::G_Gems;
  proxy->Set(GetParam().fault);
  EXPECT_FALSE(Buy(wallet, *GetParam().purchase));
  EXPECT_EQ(Notice::CurrentText(), kNothingChargedNotice);
  EXPECT_EQ(GamState::G_Gems, gems);
  EXPECT_EQ(GamState::Item_Stripes, 0u);
  EXPECT_EQ(server->store().ListLedger(player).size(), ledger) << "nothing reached the record";
  ExpectSessionHoldsTheServersRecord();

  proxy->Set(Fault::kNone);
  ASSERT_TRUE(testing_server::WaitUntilReachable(*api));
  EXPECT_TRUE(Buy(wallet, *GetParam().purchase));
  EXPECT_EQ(GamState::G_Gems, gems - GetParam().purchase->price) << "charged once, for this one";
  ExpectSessionHoldsTheServersRecord();
  EXPECT_TRUE(LoadUnsettledPurchases().empty()) << "the failed one was settled first";
}

class LostPurchaseReplyTest : public PurchaseFaultsTest {};

INSTANTIATE_TEST_SUITE_P(Purchases, LostPurchaseReplyTest,
                         ::testing::Values(Case{Fault::kCutMidCall, &kPurchases[0]},
                                           Case{Fault::kCutMidCall, &kPurchases[1]}),
                         [](const auto& test) { return std::string(test.param.purchase->name); });

// The server made the purchase and its reply was lost: sent again with its change id, it is
// answered as applied, so the player gets what was bought and pays once.
TEST_P(LostPurchaseReplyTest, AResendWithTheSameIdDeliversWhatWasChargedOnce) {
  InitScript& wallet = LoadGame();
  const Purchase& purchase = *GetParam().purchase;
  const uint32_t gems = GamState::G_Gems;
  proxy->CutReplies(1);
  EXPECT_TRUE(Buy(wallet, purchase));
  EXPECT_EQ(proxy->cutReplies(), 1);
  EXPECT_EQ(GamState::G_Gems, gems - purchase.price);
  EXPECT_EQ(GamState::Item_Stripes, purchase.stripes);
  ExpectSessionHoldsTheServersRecord();
  EXPECT_EQ(Notice::CurrentText(), "");
  EXPECT_TRUE(LoadUnsettledPurchases().empty());
}

// The resend's reply is lost too: the player is told nothing was charged and the purchase waits
// unsettled. At the next contact it turns out to have gone through: the server's record shows
// it (a bought boost is there), the player is told what it cost, and the next purchase is
// charged on its own.
TEST_P(LostPurchaseReplyTest, APurchaseWhoseResendIsLostTooIsSettledAtTheNextContact) {
  InitScript& wallet = LoadGame();
  const Purchase& purchase = *GetParam().purchase;
  const uint32_t gems = GamState::G_Gems;
  proxy->Set(Fault::kCutMidCall);
  EXPECT_FALSE(Buy(wallet, purchase));
  EXPECT_EQ(proxy->cutReplies(), 2) << "sent twice, applied once";
  EXPECT_EQ(Notice::CurrentText(), kNothingChargedNotice);
  EXPECT_EQ(server->store().GetEconomy(player).coin_a, gems - purchase.price);
  ASSERT_EQ(LoadUnsettledPurchases().size(), 1u);

  proxy->Set(Fault::kNone);
  ASSERT_TRUE(testing_server::WaitUntilReachable(*api));
  EXPECT_TRUE(Buy(wallet, kPurchases[1]));
  EXPECT_EQ(Notice::CurrentText(), WentThroughNotice(purchase.price));
  EXPECT_TRUE(LoadUnsettledPurchases().empty());
  EXPECT_EQ(GamState::G_Gems, gems - purchase.price - kPurchases[1].price);
  EXPECT_EQ(GamState::Item_Stripes, purchase.stripes);
  ExpectSessionHoldsTheServersRecord();
}

// A boost used while the server was away waits on the device; the next purchase sends it first,
// so that the server spends the used boost and sells the new one, and the session shows that.
TEST_F(PurchaseWithAWaitingUseTest, TheUseGoesFirstAndBothCount) {
  InitScript& wallet = LoadGame();
  ASSERT_TRUE(Buy(wallet, kPurchases[0]));
  proxy->Set(Fault::kRefuse);
  wallet.SpendBoost(BoostType::Stripes);
  api->WaitForAnswers();
  EXPECT_EQ(GamState::Item_Stripes, 0u);
  EXPECT_EQ(server->store().GetEconomy(player).item_b, 1u) << "the use waits";
  ASSERT_EQ(LoadPendingBoostUses().size(), 1u);

  proxy->Set(Fault::kNone);
  ASSERT_TRUE(testing_server::WaitUntilReachable(*api));
  ASSERT_TRUE(Buy(wallet, kPurchases[0]));
  EXPECT_EQ(server->store().GetEconomy(player).item_b, 1u) << "one used, one bought";
  EXPECT_EQ(server->store().GetEconomy(player).coin_a, 0u);
  EXPECT_TRUE(LoadPendingBoostUses().empty());
  ExpectSessionHoldsTheServersRecord();
}

// A purchase left unsettled and a boost used while the server stays away: the use's send meets
// the unsettled purchase first, fails, and both keep waiting, the use shown taken off. Once the
// server is back the next purchase settles the first (it went through), spends the use, and is
// then judged on the server's record: what the first one took leaves too few gems for it.
TEST_F(PurchaseWithAWaitingUseTest, AnUnsettledPurchaseWaitsWithTheUseUntilTheServerIsBack) {
  InitScript& wallet = LoadGame();
  ASSERT_TRUE(Buy(wallet, kPurchases[0]));
  const uint32_t gems = GamState::G_Gems;
  const uint32_t price = kPurchases[1].price;
  ASSERT_TRUE(gems >= price && gems - price < price) << "gems for one refill, not two";
  proxy->Set(Fault::kCutMidCall);
  ASSERT_FALSE(Buy(wallet, kPurchases[1]));
  ASSERT_EQ(LoadUnsettledPurchases().size(), 1u);

  proxy->Set(Fault::kRefuse);
  wallet.SpendBoost(BoostType::Stripes);
  api->WaitForAnswers();
  EXPECT_EQ(LoadUnsettledPurchases().size(), 1u) << "the settling failed: it waits";
  EXPECT_EQ(LoadPendingBoostUses().size(), 1u);
  EXPECT_EQ(GamState::Item_Stripes, 0u) << "the use shows taken off";
  EXPECT_EQ(server->store().GetEconomy(player).item_b, 1u);

  proxy->Set(Fault::kNone);
  ASSERT_TRUE(testing_server::WaitUntilReachable(*api));
  EXPECT_FALSE(Buy(wallet, kPurchases[1]));
  EXPECT_EQ(Notice::CurrentText(), kPurchaseRefusedNotice);
  EXPECT_TRUE(log().Contains("went through")) << "the first refill was charged";
  EXPECT_TRUE(LoadUnsettledPurchases().empty());
  EXPECT_TRUE(LoadPendingBoostUses().empty());
  EXPECT_EQ(server->store().GetEconomy(player).item_b, 0u) << "the use spent once";
  EXPECT_EQ(GamState::G_Gems, gems - price) << "charged once, for the refill that went through";
  ExpectSessionHoldsTheServersRecord();
}

}  // namespace
}  // namespace prismdrop
