// Against the real game server (in-process, on SQLite): buying and using boosts through the
// wallet changes the player's record on the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/gam_state.h"
#include "economy/init_script.h"
#include "economy/testing/economy_fixture.h"
#include "net/server_api.h"
#include "server/embedded_server.h"

namespace {

class ServerRecordTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    server_ = std::make_unique<prismdrop::server::EmbeddedServer>(
        (world().dataDir() / "server").string(), prismdrop::server::LogLevel::kError);
    ServerSettings settings;
    settings.endpoint = server_->endpoint();
    api_ = std::make_unique<ServerApi>(settings);
    api_->Init();
    const auto reply =
        api_->Register(GameServerAuth::AUTH_TYPE_GOOGLE, "", "", "", "g-economy-test", "");
    ASSERT_TRUE(reply.success()) << "registration on the test server";
    // The session takes the server's record, as at sign-in.
    GamState::setUserData(api_->GetUserInfo(), false);
  }
  void TearDown() override {
    api_.reset();
    server_.reset();
    EconomyTest::TearDown();
  }

  // The player's economy record as the server keeps it now.
  User::GameInfo Record() { return api_->GetUserInfo().data().info_data(); }

  std::unique_ptr<prismdrop::server::EmbeddedServer> server_;
  std::unique_ptr<ServerApi> api_;
};

}  // namespace

TEST_F(ServerRecordTest, BuyingAndUsingBoostsChangesTheServersRecord) {
  InitScript& wallet = LoadGame();
  const uint32_t gems = Record().coin_a();
  ASSERT_GE(gems, 20u) << "a new player starts with some gems";
  ASSERT_EQ(GamState::G_Gems, gems);

  wallet.BuyBoost(BoostType::Stripes, 20, 3);
  EXPECT_EQ(Record().coin_a(), gems - 20);
  EXPECT_EQ(Record().item_b(), 3u);

  wallet.SpendBoost(BoostType::Stripes);
  wallet.SpendBoost(BoostType::Hand);  // told, changes nothing
  EXPECT_EQ(Record().item_b(), 2u);
  EXPECT_EQ(Record().coin_a(), gems - 20);

  wallet.SpendGems(static_cast<int>(gems - 20));
  EXPECT_EQ(Record().coin_a(), 0u);
  EXPECT_EQ(GamState::G_Gems, 0u);
}
