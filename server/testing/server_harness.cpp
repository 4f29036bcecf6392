// Temporary folders, the in-process test server and raw unary calls.
#include "server/testing/server_harness.h"

#include <grpcpp/generic/generic_stub.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "server/shipped_levels.h"

namespace prismdrop::server::testing {

// Runs a game server inside the test process and talks to it over loopback. Each TestServer
// constructor builds settings around its own secret folder, then Start launches the server and
// opens the one channel its four stubs share. RawUnaryCall goes past the stubs and sends its bytes
// without encoding them. TempDir supplies the folders: mkdtemp fills in the X's of its pattern in
// place, so the path is taken from the pattern only after that call.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "prismdrop-server-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports a failed deletion instead of throwing it; an exception leaving
  // a destructor would end the test program.
  std::filesystem::remove_all(path_, ignored);
}

std::shared_ptr<grpc::Channel> LoopbackChannel(const std::string& endpoint) {
  grpc::ChannelArguments arguments;
  // A fresh connection per channel, so tests never share one by accident.
  arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  return grpc::CreateCustomChannel(endpoint, grpc::InsecureChannelCredentials(), arguments);
}

ServerConfig TestServerConfig(const std::string& storage, const std::string& secret_folder) {
  ServerConfig config;
  config.listen = "127.0.0.1:0";
  config.storage = storage;
  config.time_zone = "UTC";
  config.secret_file = secret_folder + "/prismdrop-server.secret";
  config.sign_ins_per_minute = 0;
  config.registrations_per_minute = 0;
  return config;
}

TestServer::TestServer(const std::string& storage, int ranking_size) {
  ServerConfig config = TestServerConfig(storage, secret_folder_.path());
  config.ranking_size = ranking_size;
  Start(std::move(config));
}

TestServer::TestServer(const std::string& storage,
                       const std::function<void(ServerConfig&)>& adjust) {
  ServerConfig config = TestServerConfig(storage, secret_folder_.path());
  adjust(config);
  Start(std::move(config));
}

void TestServer::Start(ServerConfig config) {
  // The server reads now_ through this callback whenever it asks the time, so Advance takes effect
  // while it runs. The channel has to come afterwards, because endpoint() asks server_ for the
  // port that was picked for port 0.
  server_ = RunningServer::Start(config, [this] { return now_.load(); });
  channel = LoopbackChannel(endpoint());
  echo = ::GameServer::EchoServices::NewStub(channel);
  auth = ::GameServer::GameAuthServices::NewStub(channel);
  play = ::GameServer::GamePlayServices::NewStub(channel);
  missions = ::GameServer::MissionServices::NewStub(channel);
}

TestServer::~TestServer() {
  // Shut down while now_ still exists, since the server's clock reads it.
  if (server_) server_->Shutdown();
}

GameServerAuth::GameServerAuthReply TestServer::RegisterGoogle(const std::string& google_id) {
  GameServerAuth::RegisterRequest request;
  request.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  request.set_google_id(google_id);
  GameServerAuth::GameServerAuthReply reply;
  grpc::ClientContext context;
  const grpc::Status status = auth->Register(&context, request, &reply);
  EXPECT_TRUE(status.ok()) << status.error_message();
  EXPECT_TRUE(reply.success()) << google_id;
  return reply;
}

std::string TestServer::NewPlayerToken(const std::string& google_id) {
  return RegisterGoogle(google_id).token();
}

uint32_t ScoreEarning(uint32_t stage, uint32_t stars) {
  static const ShippedLevels levels = LoadShippedLevels(DefaultLevelsFolder());
  if (stars == 0) return 0;
  // Stages and stars count from 1, the tables from 0: stage 3 with 2 stars reads at(2).at(1). Zero
  // stars has no entry, hence the early return.
  return levels.star_scores.at(stage - 1).at(stars - 1);
}

RawReply RawUnaryCall(const std::shared_ptr<grpc::Channel>& channel, const std::string& path,
                      const std::string& payload) {
  grpc::GenericStub stub(channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  grpc::Slice slice(payload);
  grpc::ByteBuffer request(&slice, 1);
  grpc::CompletionQueue queue;
  auto call = stub.PrepareUnaryCall(&context, path, request, &queue);
  call->StartCall();
  grpc::ByteBuffer response;
  RawReply reply;
  // Finish only asks for the outcome; response and reply.status are filled in once Next hands back
  // the tag. The tag's value does not matter, as this is the queue's only operation.
  call->Finish(&response, &reply.status, reinterpret_cast<void*>(1));
  void* tag = nullptr;
  bool ok = false;
  queue.Next(&tag, &ok);
  // gRPC wants a completion queue shut down and drained before it is destroyed; Next returns false
  // when nothing is left.
  queue.Shutdown();
  while (queue.Next(&tag, &ok)) {
  }
  if (reply.status.ok()) {
    // A message may arrive in several slices, which are joined in order. After a failed status the
    // bytes stay empty.
    std::vector<grpc::Slice> slices;
    if (response.Dump(&slices).ok()) {
      for (const grpc::Slice& part : slices) {
        reply.bytes.append(reinterpret_cast<const char*>(part.begin()), part.size());
      }
    }
  }
  return reply;
}

}  // namespace prismdrop::server::testing
