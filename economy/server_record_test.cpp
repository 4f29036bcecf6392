// Against the real game server (in-process, on SQLite): buying and using boosts through the
// wallet and claiming rewards leave the session holding exactly the server's record after every
// call, whether the server accepted the change or refused it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/gam_state.h"
#include "economy/init_script.h"
#include "economy/shop_catalogue.h"
#include "economy/testing/economy_fixture.h"
#include "engine/core/resources.h"
#include "net/server_api.h"
#include "net/testing/test_server_api.h"
#include "server/embedded_server.h"

namespace prismdrop {

namespace {

class ServerRecordTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    server_ = std::make_unique<prismdrop::server::EmbeddedServer>(
        (world().dataDir() / "server").string(),
        [](uint32_t number) -> std::optional<std::string> {
          return number <= 3 ? std::optional<std::string>("STARS 10/20/30\nSIZE 3/3\n")
                             : std::nullopt;
        },
        prismdrop::server::LogLevel::kError);
    api_ = testing_server::OpenServerApi(server_->endpoint());
    const auto reply =
        api_->Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "g-economy-test", "");
    ASSERT_TRUE(reply.success()) << "registration on the test server";
    token_ = reply.token();
    // The session takes the server's record, as at sign-in.
    GamState::setUserData(api_->GetUserInfo(), false);
    const auto text = engine::Resources::LoadText("shop_catalogue.json");
    ASSERT_TRUE(text);
    catalogue_ = ParseShopCatalogue(*text).catalogue.value();
  }
  void TearDown() override {
    api_.reset();
    server_.reset();
    EconomyTest::TearDown();
  }

  // The player's economy record as the server keeps it, read past the facade so that reading it
  // does not change the session.
  User::GetDailyRewardReply Record() {
    auto stub = GameServer::GamePlayServices::NewStub(
        grpc::CreateChannel(server_->endpoint(), grpc::InsecureChannelCredentials()));
    grpc::ClientContext context;
    User::GetDailyRewardReq request;
    request.set_token(token_);
    User::GetDailyRewardReply reply;
    EXPECT_TRUE(stub->GetDailyReward(&context, request, &reply).ok());
    return reply;
  }
  void ExpectSessionHoldsTheServersRecord(const char* after) {
    const User::GetDailyRewardReply record = Record();
    EXPECT_EQ(GamState::G_Gems, record.coin_a()) << after;
    EXPECT_EQ(GamState::Item_ColorfulBomb, record.item_a()) << after;
    EXPECT_EQ(GamState::Item_Stripes, record.item_b()) << after;
    EXPECT_EQ(GamState::Item_Packages, record.item_c()) << after;
  }

  std::unique_ptr<prismdrop::server::EmbeddedServer> server_;
  std::unique_ptr<ServerApi> api_;
  std::string token_;
  ShopCatalogue catalogue_;
};

}  // namespace

TEST_F(ServerRecordTest, TheSessionHoldsTheServersRecordAfterEveryCall) {
  InitScript& wallet = LoadGame();
  ExpectSessionHoldsTheServersRecord("sign-in");
  const uint32_t stripe = catalogue_.PriceOf(BoostType::Stripes, 1).value();

  // A reward claimed is the session's at once, and the purchase after it keeps it.
  const uint32_t before_claim = GamState::G_Gems;
  ASSERT_TRUE(api_->GetMissionDailyLoginReward().success());
  EXPECT_GT(GamState::G_Gems, before_claim);
  ExpectSessionHoldsTheServersRecord("a claim");
  const uint32_t rewarded = GamState::G_Gems;
  ASSERT_GE(rewarded, stripe + catalogue_.life_refill) << "a new player starts with some gems";
  wallet.BuyBoost(BoostType::Stripes, static_cast<int>(stripe), 1);
  AnswerCalls();
  EXPECT_EQ(Record().coin_a(), rewarded - stripe);
  EXPECT_EQ(Record().item_b(), 1u);
  ExpectSessionHoldsTheServersRecord("a purchase after the claim, at the catalogue's price");

  // A price the catalogue does not ask: the server refuses, and the session shows its record.
  wallet.BuyBoost(BoostType::Colorful_bomb, 1, 5);
  AnswerCalls();
  EXPECT_EQ(GamState::Item_ColorfulBomb, 0u);
  EXPECT_EQ(GamState::G_Gems, rewarded - stripe);
  ExpectSessionHoldsTheServersRecord("a refused purchase");

  wallet.SpendBoost(BoostType::Stripes);
  wallet.SpendBoost(BoostType::Hand);  // told, changes nothing
  AnswerCalls();
  EXPECT_EQ(Record().item_b(), 0u);
  ExpectSessionHoldsTheServersRecord("boosts used");

  wallet.SpendGems(static_cast<int>(catalogue_.life_refill));
  AnswerCalls();
  EXPECT_EQ(Record().coin_a(), rewarded - stripe - catalogue_.life_refill);
  ExpectSessionHoldsTheServersRecord("a refill");

  EXPECT_FALSE(api_->GetMissionDailyLoginReward().success());
  ExpectSessionHoldsTheServersRecord("a refused claim");
}

}  // namespace prismdrop
