// Hostile and broken input: undecodable and random payloads to every method, oversized
// requests, unknown methods; plus health checking, reflection and what the call log may hold.
#include <grpcpp/generic/generic_stub.h>
#include <gtest/gtest.h>

#include <random>

#include "server/server_log.h"
#include "server/testing/backends.h"

namespace prismdrop::server::testing {
namespace {

// Runs a real server over a loopback channel and checks how it answers input that a generated
// client would not send. The payload tests walk this table of full method paths and send raw bytes
// through RawUnaryCall, then use a normal echo call to show that the server still answers. The
// other tests write small protobuf messages by hand for health checking and reflection, or capture
// the log through a sink. A method missing from this table is not covered by the payload tests.
const char* const kMethods[] = {
    "/GameServer.EchoServices/Echo",
    "/GameServer.GameAuthServices/Register",
    "/GameServer.GameAuthServices/Login",
    "/GameServer.GamePlayServices/GetUserInfo",
    "/GameServer.GamePlayServices/SetStageInfo",
    "/GameServer.GamePlayServices/GetUserRankList",
    "/GameServer.GamePlayServices/GetAchievement",
    "/GameServer.GamePlayServices/UpdateUserData",
    "/GameServer.GamePlayServices/SetAchievement",
    "/GameServer.GamePlayServices/GetDailyReward",
    "/GameServer.MissionServices/GetMissionInfo",
    "/GameServer.MissionServices/GetMissionRewardStage",
    "/GameServer.MissionServices/GetMissionRewardInviteFriend",
    "/GameServer.MissionServices/SetMissionInviteFriendProgress",
    "/GameServer.MissionServices/GetMissionStarPass",
    "/GameServer.MissionServices/GetMissionSevenDayLogin",
    "/GameServer.MissionServices/GetMissionDailyLoginReward",
    "/GameServer.MissionServices/GetMissionDailyViewAds",
};

// GoogleTest builds a new fixture for each test, so every test has its own SQLite storage and
// server, and players or limits from one cannot affect another.
class RobustnessTest : public ::testing::Test {
 protected:
  RobustnessTest() : storage_(kSqlite), server_(storage_.address()) {}

  // Called after a batch of bad payloads: a status per call would not show that the process is
  // still able to serve a well-formed request.
  void ExpectEchoWorks() {
    ::Echo::EchoRequest request;
    request.set_msg("still here");
    EXPECT_EQ(Invoke(*server_.echo, &::GameServer::EchoServices::Stub::Echo, request).msg(),
              "still here");
  }

  // Declared before server_ because members are built in this order and destroyed in reverse: the
  // server needs the storage address to start, and must be gone before its storage is.
  BackendStorage storage_;
  TestServer server_;
};

TEST_F(RobustnessTest, UndecodablePayloadsGetInvalidArgumentFromEveryMethod) {
  // Each payload breaks the wire format itself, so it fails whatever fields the method's message
  // has. In the second, 0x0a announces field 1 with a length, 5 is that length, and only two bytes
  // follow. Its literal is split because "\x05ab" would be read as one long hex escape.
  const std::string payloads[] = {
      std::string("\xff"),  // field number 0 is not allowed, wire type 7
      std::string("\x0a\x05"
                  "ab"),    // length past the end
      std::string("\x08"),  // varint cut short
      std::string("\x0b"),  // group start that never ends
  };
  for (const char* method : kMethods) {
    for (const std::string& payload : payloads) {
      const RawReply reply = RawUnaryCall(server_.channel, method, payload);
      EXPECT_EQ(reply.status.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << method;
      EXPECT_NE(reply.status.error_message().find("not a valid message"), std::string::npos)
          << method << ": " << reply.status.error_message();
    }
  }
  ExpectEchoWorks();
}

TEST_F(RobustnessTest, RandomPayloadsNeverCrashAndGetAClearStatus) {
  // The fixed seed repeats the same payloads on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> length(0, 300);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const char* method : kMethods) {
    for (int round = 0; round < 40; ++round) {
      // Length 0 is a valid case: an empty payload decodes as a message with all fields at their
      // defaults.
      std::string payload(static_cast<size_t>(length(random)), '\0');
      for (char& c : payload) c = static_cast<char>(byte(random));
      // Rounds 0, 4, ... 36 start with the tag of a length-delimited field 1, so more payloads get
      // past the first byte of decoding; the random byte after it becomes the length.
      if (round % 4 == 0 && !payload.empty()) payload[0] = '\x0a';  // often a token field
      const RawReply reply = RawUnaryCall(server_.channel, method, payload);
      const auto code = reply.status.error_code();
      // A few bytes can happen to decode, hence OK and UNAUTHENTICATED beside INVALID_ARGUMENT.
      // Codes such as UNAVAILABLE or INTERNAL would point to a dropped connection or a failing
      // handler.
      EXPECT_TRUE(code == grpc::StatusCode::OK || code == grpc::StatusCode::INVALID_ARGUMENT ||
                  code == grpc::StatusCode::UNAUTHENTICATED)
          << method << " answered " << code << ": " << reply.status.error_message();
      EXPECT_FALSE(reply.status.error_message().empty() && code != grpc::StatusCode::OK) << method;
    }
  }
  ExpectEchoWorks();
}

TEST_F(RobustnessTest, OversizedRequestsAreRefused) {
  ::Echo::EchoRequest request;
  // The text alone is one byte over the limit, before its tag and length are added.
  request.set_msg(std::string(kMaxRequestBytes + 1, 'x'));
  grpc::Status status;
  Invoke(*server_.echo, &::GameServer::EchoServices::Stub::Echo, request, &status);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);

  GameMission::SetMissionInviteFriendProgressReq friends;
  friends.set_token(server_.NewPlayerToken("g-big"));
  // No single entry is large; the total is what counts. 700 entries of 100 bytes, with at least 2
  // bytes of framing each, make 71,400 bytes or more.
  for (int i = 0; i < 700; ++i) friends.add_friend_id_list(std::string(100, 'f'));
  Invoke(*server_.missions, &::GameServer::MissionServices::Stub::SetMissionInviteFriendProgress,
         friends, &status);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);

  // The 64 spare bytes leave room for the field's tag and length, so this request stays just under
  // the limit and must pass.
  request.set_msg(std::string(kMaxRequestBytes - 64, 'x'));
  EXPECT_TRUE(Invoke(*server_.echo, &::GameServer::EchoServices::Stub::Echo, request).success());
}

TEST_F(RobustnessTest, UnknownMethodsAreUnimplemented) {
  for (const char* method :
       {"/GameServer.EchoServices/echo", "/GameServer.Nothing/Echo", "/Echo.EchoServices/Echo"}) {
    // The paths differ from real ones in the method's letter case, the service name and the
    // package, since gRPC matches the whole path exactly.
    EXPECT_EQ(RawUnaryCall(server_.channel, method, "").status.error_code(),
              grpc::StatusCode::UNIMPLEMENTED)
        << method;
  }
}

TEST_F(RobustnessTest, HealthCheckingAnswersServing) {
  // HealthCheckRequest{} for the whole server, answered by HealthCheckResponse{status: SERVING}.
  const RawReply reply = RawUnaryCall(server_.channel, "/grpc.health.v1.Health/Check", "");
  ASSERT_TRUE(reply.status.ok()) << reply.status.error_message();
  // 0x08 is the tag of field 1 as a varint, and 0x01 is the value of SERVING.
  EXPECT_EQ(reply.bytes, std::string("\x08\x01"));

  // HealthCheckRequest{service: name}: each game service is known, any other name is not.
  const auto check = [&](const std::string& name) {
    // The length is written as one byte, which is a valid varint only below 128.
    // "GameServer.EchoServices" has 23 characters, so its request starts 0x0a 0x17.
    return RawUnaryCall(server_.channel, "/grpc.health.v1.Health/Check",
                        std::string("\x0a") + static_cast<char>(name.size()) + name);
  };
  for (const char* service : {"GameServer.EchoServices", "GameServer.GameAuthServices",
                              "GameServer.GamePlayServices", "GameServer.MissionServices"}) {
    const RawReply known = check(service);
    EXPECT_TRUE(known.status.ok()) << service;
    EXPECT_EQ(known.bytes, std::string("\x08\x01")) << service;
  }
  EXPECT_EQ(check("GameServer.Nothing").status.error_code(), grpc::StatusCode::NOT_FOUND);
}

TEST_F(RobustnessTest, ReflectionListsTheFourServices) {
  // Reflection is a bidirectional stream, so the generic stub drives it through a completion
  // queue, one operation at a time.
  grpc::GenericStub stub(server_.channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  grpc::CompletionQueue queue;
  auto call = stub.PrepareCall(
      &context, "/grpc.reflection.v1alpha.ServerReflection/ServerReflectionInfo", &queue);
  void* tag = nullptr;
  bool ok = false;
  // Waits for the one pending operation and checks that its tag came back. The tags are plain
  // numbers cast to pointers and are never dereferenced. An ASSERT in here leaves only the lambda,
  // not the test.
  auto step = [&](int id) {
    ASSERT_TRUE(queue.Next(&tag, &ok));
    EXPECT_EQ(tag, reinterpret_cast<void*>(id));
  };
  call->StartCall(reinterpret_cast<void*>(1));
  step(1);
  // The explicit size 2 keeps the zero byte, at which a plain C string would end. 0x3a is field 7,
  // length-delimited, and 0 is its length; the field's presence selects the request even though
  // its text is empty.
  grpc::Slice list_services(std::string("\x3a\x00", 2));  // list_services: ""
  grpc::ByteBuffer request(&list_services, 1);
  call->Write(request, reinterpret_cast<void*>(2));
  step(2);
  // Closes the client's side so that the server can end the stream; otherwise Finish would wait
  // until the deadline.
  call->WritesDone(reinterpret_cast<void*>(3));
  step(3);
  grpc::ByteBuffer response;
  call->Read(&response, reinterpret_cast<void*>(4));
  step(4);
  // Read completes with ok false when the stream ends without a message.
  ASSERT_TRUE(ok);
  grpc::Status status;
  call->Finish(&status, reinterpret_cast<void*>(5));
  step(5);
  EXPECT_TRUE(status.ok()) << status.error_message();
  // A reply may arrive in several slices; joining them keeps a name that crosses a boundary
  // findable.
  std::vector<grpc::Slice> slices;
  ASSERT_TRUE(response.Dump(&slices).ok());
  std::string bytes;
  for (const auto& slice : slices)
    bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  // Protobuf stores strings as their plain bytes, so the names can be searched for without
  // decoding the reply.
  for (const char* service : {"GameServer.EchoServices", "GameServer.GameAuthServices",
                              "GameServer.GamePlayServices", "GameServer.MissionServices"}) {
    EXPECT_NE(bytes.find(service), std::string::npos) << service;
  }
  // gRPC requires a queue to be shut down and drained before it is destroyed.
  queue.Shutdown();
  while (queue.Next(&tag, &ok)) {
  }
}

TEST_F(RobustnessTest, CallLogHasOneLinePerCallAndNoSecrets) {
  std::vector<std::string> lines;
  std::mutex mutex;
  // The server's threads call the sink while the test thread makes calls, so it fills the vector
  // under a lock.
  ServerLog::SetSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  });
  const auto google = server_.RegisterGoogle("g-secret-platform-id");
  GameServerAuth::RegisterRequest account;
  account.set_authtype(GameServerAuth::AUTH_TYPE_ACCOUNT);
  account.set_account("carol");
  account.set_password("secret-password-42");
  const auto carol =
      Invoke(*server_.auth, &::GameServer::GameAuthServices::Stub::Register, account);
  Invoke(*server_.play, &::GameServer::GamePlayServices::Stub::GetUserInfo,
         WithToken<::User::GetUserInfoReq>(google.token()));
  grpc::Status status;
  Invoke(*server_.play, &::GameServer::GamePlayServices::Stub::GetUserInfo,
         WithToken<::User::GetUserInfoReq>(std::string(64, 'b')), &status);
  RawUnaryCall(server_.channel, "/GameServer.GamePlayServices/SetStageInfo", "\xff");
  // SetSink takes the lock that is held while a sink runs, so once it returns no thread can still
  // be adding to lines, and the loop below reads them without the mutex.
  ServerLog::SetSink(nullptr);

  std::vector<std::string> calls;
  // Secrets are looked for in every captured line, not just the call lines, and include the token
  // that was refused.
  for (const std::string& line : lines) {
    for (const std::string& secret :
         {google.token(), carol.token(), std::string("g-secret-platform-id"),
          std::string("secret-password-42"), std::string(64, 'b')}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    if (line.find(" call: ") != std::string::npos) calls.push_back(line);
  }
  // Fatal, because the checks below index both calls and expected by position.
  ASSERT_EQ(calls.size(), 5u);
  // The calls ran one after another, so their lines are expected in the same order. "user=-"
  // stands for a call with no known user.
  const char* expected[][2] = {
      {"GameAuthServices/Register user=", "status=OK"},
      {"GameAuthServices/Register user=", "status=OK"},
      {"GamePlayServices/GetUserInfo user=", "status=OK"},
      {"GamePlayServices/GetUserInfo user=-", "status=UNAUTHENTICATED"},
      {"GamePlayServices/SetStageInfo user=-", "status=INVALID_ARGUMENT"},
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_NE(calls[i].find(expected[i][0]), std::string::npos) << calls[i];
    EXPECT_NE(calls[i].find(expected[i][1]), std::string::npos) << calls[i];
    EXPECT_NE(calls[i].find(" ms="), std::string::npos) << calls[i];
  }
  // The table's "user=" would match any user, so the id itself is checked here.
  EXPECT_NE(calls[2].find("user=" + google.user_id()), std::string::npos) << calls[2];
}

}  // namespace
}  // namespace prismdrop::server::testing
