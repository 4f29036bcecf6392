// Frame times while the player waits for a slow game server: the real start scene and game
// components, drawn offscreen at 540 x 960 at 60 frames a second, signed in against an
// in-process server that holds its answer to the sign-in for 5 s (--delay-ms). It times the
// work of every frame while the call waits (from the press of Play until the answer is handled)
// and, for comparison, as many frames of the same screen before the press, then the frames that
// handle the answers (the records stored, the settings saved) and the one that opens the game,
// and prints the frame count, median, 99th percentile and longest frame of each. The goal: frames
// during the call as short as without one, well within the 16.7 ms of a frame at 60 frames a
// second.
//
//   build/bin/call_frame_times [--delay-ms 5000] [--no-spinner] [--screenshot FILE.png]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/game_layers.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings.h"
#include "engine/testing/test_world.h"
#include "net/server_api.h"
#include "net/testing/fake_game_server.h"
#include "session/android_api.h"
#include "session/play_games_platform.h"
#include "session/sign_in_sequence.h"
#include "ui/wait_spinner.h"

namespace prismdrop {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::microseconds(16'667);

struct FrameFigures {
  size_t frames = 0;
  double medianMs = 0, p99Ms = 0, maxMs = 0;
};

FrameFigures Figures(std::vector<double> ms) {
  FrameFigures f;
  f.frames = ms.size();
  if (ms.empty()) return f;
  std::sort(ms.begin(), ms.end());
  f.medianMs = ms[ms.size() / 2];
  f.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  f.maxMs = ms.back();
  return f;
}

void Print(const char* what, const FrameFigures& f) {
  std::printf("%-30s %5zu frames  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, f.frames,
              f.medianMs, f.p99Ms, f.maxMs);
}

// The game's frame pacing: one frame of 1/60 s, then a sleep to the next tick. Returns the
// milliseconds the frame's work took.
double PacedFrame(engine::testing::TestWorld& world) {
  const auto start = Clock::now();
  world.RunFrames(1, 1.0f / 60.0f);
  const auto worked = Clock::now() - start;
  if (worked < kFramePeriod) std::this_thread::sleep_for(kFramePeriod - worked);
  return std::chrono::duration<double, std::milli>(worked).count();
}

// The server: every call answers at once, but a sign-in only after `delay`.
void AnswerSlowly(testing_server::FakeGameServer& server, std::chrono::milliseconds delay) {
  server.Register.answer = [delay](const GameServerAuth::RegisterRequest&,
                                   GameServerAuth::GameServerAuthReply* reply) {
    std::this_thread::sleep_for(delay);
    reply->set_success(true);
    reply->set_user_id("bench-player");
    reply->set_token("bench-token");
    return grpc::Status::OK;
  };
  server.GetUserInfo.reply.set_success(true);
  server.GetUserInfo.reply.mutable_data()->mutable_info_data()->set_coin_a(30);
}

int Run(std::chrono::milliseconds delay, bool spinner, const std::string& shot) {
  engine::testing::TestWorld world;
  world.EnableDisplay({540, 960});
  RegisterGameLayerComponents(engine::ComponentRegistry::Instance());
  PlayGamesPlatform::Instance().SetDataDir(world.dataDir());
  testing_server::FakeGameServer server;
  AnswerSlowly(server, delay);
  ServerSettings settings;
  settings.endpoint = server.address();
  ServerApi api(settings);
  if (spinner) WaitSpinner::Install();
  if (!engine::SceneManager::LoadScene("start")) return 1;
  for (int i = 0; i < 120 && !AndroidAPI::isLogIn; ++i) PacedFrame(world);
  engine::GameObject* play = engine::GameObject::Find("Play");
  if (!AndroidAPI::isLogIn || !play) {
    std::fprintf(stderr, "call_frame_times: the start screen did not sign in to the platform\n");
    return 1;
  }

  // As many frames without a call as the call is expected to take.
  std::vector<double> idle;
  const auto idleFrames = std::max<long long>(60, delay / kFramePeriod);
  for (long long i = 0; i < idleFrames; ++i) idle.push_back(PacedFrame(world));
  SignInSequence::Play(*play);
  // The wait: the frames before the one that handles the sign-in's answer (the device then keeps
  // the user id, saving its settings). Then the frames that handle the answers (records stored,
  // settings saved), the last of which opens the game.
  std::vector<double> waiting, handling;
  bool spinnerSeen = false;
  double spinnerFirstMs = 0.0;  // the frame that first draws the spinner (its picture is made)
  while (engine::SceneManager::activeSceneName() == "start" && api.callsInFlight() > 0) {
    const double ms = PacedFrame(world);
    const bool answered = !engine::Settings::GetString(kUserIdKey, "").empty();
    (answered ? handling : waiting).push_back(ms);
    if (!spinnerSeen && WaitSpinner::shown()) {
      spinnerFirstMs = ms;
      if (!shot.empty()) world.SavePng(shot);
    }
    spinnerSeen = spinnerSeen || WaitSpinner::shown();
  }
  const double opening = handling.empty() ? 0.0 : handling.back();
  if (!handling.empty()) handling.pop_back();

  std::printf("sign-in answered after %lld ms; scene now \"%s\"; spinner shown: %s\n",
              static_cast<long long>(delay.count()),
              engine::SceneManager::activeSceneName().c_str(), spinnerSeen ? "yes" : "no");
  Print("start screen, no call", Figures(idle));
  Print("start screen, sign-in waiting", Figures(waiting));
  Print("answers being handled", Figures(handling));
  std::printf("%-30s %6.2f ms\n", "first frame with the spinner", spinnerFirstMs);
  std::printf("%-30s %6.2f ms\n", "the frame that opens the game", opening);
  return 0;
}

}  // namespace
}  // namespace prismdrop

int main(int argc, char** argv) {
  long long delayMs = 5000;
  bool spinner = true;
  std::string shot;  // a PNG of the first frame that shows the spinner
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--delay-ms" && i + 1 < argc) delayMs = std::atoll(argv[++i]);
    if (flag == "--no-spinner") spinner = false;
    if (flag == "--screenshot" && i + 1 < argc) shot = argv[++i];
  }
  if (delayMs < 0) {
    std::fprintf(stderr, "call_frame_times: --delay-ms must not be negative\n");
    return 2;
  }
  return prismdrop::Run(std::chrono::milliseconds(delayMs), spinner, shot);
}
