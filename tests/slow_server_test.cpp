// A game server that takes its time: the frames go on while the sign-in waits, the spinner
// shows once the wait has lasted 300 ms, a second press meanwhile sends nothing, and the answer
// is handled on a later frame, which opens the game. The shipped start scene, drawn offscreen.
#include <gtest/gtest.h>

#include <future>

#include "app/game_layers.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "net/player_wait.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "net/testing/test_server_api.h"
#include "session/android_api.h"
#include "session/sign_in_sequence.h"
#include "session/testing/session_fixture.h"
#include "ui/wait_spinner.h"

namespace prismdrop {
namespace {

class SlowServerTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    UseShippedAssets();
    PlayerWait::Reset();
    RegisterGameLayerComponents(engine::ComponentRegistry::Instance());
    server.Register.answer = [answer = answered.get_future().share()](
                                 const GameServerAuth::RegisterRequest&,
                                 GameServerAuth::GameServerAuthReply* reply) {
      answer.wait();  // the server holds the sign-in until the test lets it go
      reply->set_success(true);
      reply->set_user_id("user-5");
      reply->set_token("token-5");
      return grpc::Status::OK;
    };
    api = testing_server::UnopenedServerApi(server.address());
    WaitSpinner::Install();
  }
  void TearDown() override {
    Release();
    api.reset();
    SessionFixture::TearDown();
  }
  void Release() {
    if (!released) answered.set_value();
    released = true;
  }

  std::promise<void> answered;
  bool released = false;
  testing_server::FakeGameServer server;
  std::unique_ptr<ServerApi> api;
};

TEST_F(SlowServerTest, TheFramesGoOnWhileTheSignInWaitsAndTheAnswerOpensTheGameLater) {
  ASSERT_TRUE(engine::SceneManager::LoadScene("start"));
  RunFrames(2);  // the platform answers
  ASSERT_TRUE(AndroidAPI::isLogIn);
  engine::GameObject* play = engine::GameObject::Find("Play");
  ASSERT_NE(play, nullptr);
  SignInSequence::Play(*play);
  const uint64_t pressed = engine::Time::frameCount();

  RunFrames(12);  // 0.2 s
  EXPECT_FALSE(WaitSpinner::shown()) << "a short wait shows nothing";
  RunFrames(12);  // 0.4 s
  EXPECT_TRUE(WaitSpinner::shown());
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "start");
  EXPECT_EQ(engine::Time::frameCount(), pressed + 24) << "every frame ran";
  SignInSequence::Play(*play);  // a second press while the first one waits

  Release();
  for (int i = 0; i < 100000 && engine::SceneManager::activeSceneName() != "game"; ++i) {
    RunFrames(1);
  }
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "game");
  EXPECT_GT(engine::Time::frameCount(), pressed + 24);
  EXPECT_EQ(server.Register.CallCount(), 1u) << "the second press sent nothing";
  RunFrames(1);
  EXPECT_FALSE(WaitSpinner::shown());
}

}  // namespace
}  // namespace prismdrop
