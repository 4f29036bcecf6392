// The server as it faces the open internet: TLS, identities hashed at rest, the session cap,
// per-peer limits, floods of health watchers and password sign-ins, sign-ins cut off by a stop,
// health while the store is down and back, and the metrics page.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <regex>
#include <thread>

#include "server/health.grpc.pb.h"
#include "server/health_service.h"
#include "server/server_log.h"
#include "server/storage/sqlite_connection.h"
#include "server/storage/testing/pg_fixture.h"
#include "server/testing/backends.h"
#include "server/testing/test_certificates.h"

namespace prismdrop::server::testing {
namespace {

using ::GameServer::EchoServices;
using ::GameServer::GameAuthServices;
using ::GameServer::GamePlayServices;
using grpc::health::v1::Health;
using grpc::health::v1::HealthCheckRequest;
using grpc::health::v1::HealthCheckResponse;

// Tests here start a server inside the test process, call it over loopback and judge it by gRPC
// status, reply fields, captured log lines or the metrics page; the storage fault test alone skips
// the server and calls RunCall directly. A test that reads the log puts a sink into ServerLog that
// points at a local vector, and takes it out again before that vector dies. Servers are declared
// after the folders and stores they use, so they are destroyed first. The second below is what a
// player's call gets while watchers crowd the server.
constexpr auto kPlayerPatience = std::chrono::seconds(1);

// One Echo with a deadline: the status says whether the server answered in time.
grpc::Status EchoWithin(const std::shared_ptr<grpc::Channel>& channel,
                        std::chrono::milliseconds patience) {
  // The channel owns the connection, so a new stub for each call costs little and callers choose
  // the connection by the channel they pass.
  auto stub = EchoServices::NewStub(channel);
  grpc::ClientContext context;
  // The deadline is a point in time, not a duration. A gRPC call without one can wait forever, so
  // a server with no free thread would hang the test instead of failing it.
  context.set_deadline(std::chrono::system_clock::now() + patience);
  ::Echo::EchoRequest request;
  request.set_msg("ping");
  ::Echo::EchoReply reply;
  // The reply is dropped: callers ask only whether the call was answered, and any error, including
  // a late answer, comes back as a status that is not ok.
  return stub->Echo(&context, request, &reply);
}

// The id goes out in plain form. Signing in with the same id again reaches the same user and adds
// a session, which the session test uses.
GameServerAuth::LoginRequest GoogleLogin(const std::string& google_id) {
  GameServerAuth::LoginRequest login;
  login.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  login.set_google_id(google_id);
  return login;
}

// Tells whether a token still opens a session: the reply is dropped and the status carries the
// answer, UNAUTHENTICATED for a token the server does not accept.
grpc::Status GetUserInfo(TestServer& server, const std::string& token) {
  grpc::Status status;
  Invoke(*server.play, &GamePlayServices::Stub::GetUserInfo,
         WithToken<::User::GetUserInfoReq>(token), &status);
  return status;
}

// ---- TLS ----

TEST(ServerTlsTest, ATlsClientWithTheCaIsServedAndAPlainClientIsNot) {
  // Declared before the server so that the certificate and key files outlive it.
  TestCertificates certificates;
  BackendStorage storage(kSqlite);
  TestServer server(storage.address(), [&](ServerConfig& config) {
    config.tls_cert = certificates.cert_file();
    config.tls_key = certificates.key_file();
  });
  // The certificate names "localhost"; the channel goes to 127.0.0.1 and checks that name.
  const std::string target = server.endpoint();
  // Each call builds a new channel, so the trusting and the distrusting client share nothing but
  // the address.
  const auto tls_channel = [&](const grpc::SslCredentialsOptions& options) {
    grpc::ChannelArguments arguments;
    arguments.SetSslTargetNameOverride("localhost");
    // gRPC normally shares connections between channels of one process when target and settings
    // match. A pool of its own makes each channel do its own handshake, so no check can pass on a
    // connection made by another.
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    return grpc::CreateCustomChannel(target, grpc::SslCredentials(options), arguments);
  };
  // An empty pem_root_certs makes gRPC fall back to its default roots. The last check relies on
  // that by passing empty options, while this one names the test CA.
  grpc::SslCredentialsOptions trusted;
  trusted.pem_root_certs = certificates.ca_pem();
  EXPECT_TRUE(EchoWithin(tls_channel(trusted), std::chrono::seconds(10)).ok());
  // A plain client sends no TLS handshake, so no call can get through. The two seconds only bound
  // the wait; any status but ok passes.
  EXPECT_FALSE(EchoWithin(LoopbackChannel(target), std::chrono::seconds(2)).ok());
  // A TLS client that does not trust the test CA refuses the server's certificate.
  EXPECT_FALSE(EchoWithin(tls_channel({}), std::chrono::seconds(2)).ok());
}

TEST(ServerTlsTest, PlainTextBeyondLoopbackNeedsInsecure) {
  BackendStorage storage(kSqlite);
  // The refusal must come from the constructor. Reaching the line after it means that the server
  // started, which is the failure.
  try {
    TestServer refused(storage.address(),
                       [](ServerConfig& config) { config.listen = "0.0.0.0:0"; });
    ADD_FAILURE() << "a plain-text server started on 0.0.0.0";
  } catch (const std::runtime_error& error) {
    // The message has to name the option, so that whoever starts the server learns how to allow
    // this on purpose.
    EXPECT_NE(std::string(error.what()).find("--insecure"), std::string::npos) << error.what();
  }
  std::vector<std::string> log;
  // The sink holds a reference to the local vector, so it must be taken out before the test
  // returns.
  ServerLog::SetSink([&](const std::string& line) { log.push_back(line); });
  {
    // The inner scope stops the server before the sink is removed, so lines written during its
    // shutdown still have somewhere to go.
    TestServer allowed(storage.address(), [](ServerConfig& config) {
      config.listen = "0.0.0.0:0";
      config.insecure = true;
    });
    EXPECT_TRUE(EchoWithin(allowed.channel, std::chrono::seconds(10)).ok());
  }
  ServerLog::SetSink(nullptr);
  bool said = false;
  for (const std::string& line : log) {
    // Once true, it stays true: one matching line anywhere in the log is enough.
    said = said || line.find("allowed by --insecure") != std::string::npos;
  }
  EXPECT_TRUE(said) << "the start line says the server runs without TLS";
}

// ---- identities at rest, sessions ----

TEST(ServerIdentityTest, PlatformIdsAreStoredAsKeyedHashes) {
  // One folder holds both database and secret, and it outlives the servers, because the later ones
  // reopen the same files.
  TempDir folder;
  const std::string database = folder.path() + "/server.sqlite";
  const std::string secret = folder.path() + "/prismdrop-server.secret";
  std::string user_id;
  {
    // This server has its own scope so that it has closed the database before the test opens the
    // file directly.
    TestServer server("sqlite:" + database,
                      [&](ServerConfig& config) { config.secret_file = secret; });
    user_id = server.RegisterGoogle("g-plain-text-id").user_id();
  }
  SqliteConnection raw(database);
  const SqlResult rows = raw.Run({900, "SELECT google_id FROM users"}, {});
  // Only one player was registered. The assertion also guards the read of row 0 below.
  ASSERT_EQ(rows.size(), 1u);
  // The whole text must be 64 lowercase hex digits, which is 32 bytes. The plain id contains
  // hyphens and letters beyond f, so it could not match if it were stored as it is.
  EXPECT_TRUE(std::regex_match(rows.Text(0, 0), std::regex("[0-9a-f]{64}"))) << rows.Text(0, 0);

  // The same database with another secret signs nobody in; with its own secret it does.
  for (const bool own_secret : {false, true}) {
    // A new folder for each pass, so the first pass uses a secret path that has nothing to do with
    // the one that hashed the stored id.
    TempDir other;
    TestServer server("sqlite:" + database, [&](ServerConfig& config) {
      config.secret_file = own_secret ? secret : other.path() + "/other.secret";
    });
    // No status is asked for here. A reply that was never filled has success false, so a failed
    // call reads as not signed in.
    const auto reply =
        Invoke(*server.auth, &GameAuthServices::Stub::Login, GoogleLogin("g-plain-text-id"));
    EXPECT_EQ(reply.success(), own_secret);
    if (own_secret) {
      // Success alone could also mean a newly made user; the equal id shows that the stored one
      // was found.
      EXPECT_EQ(reply.user_id(), user_id);
    }
  }
}

TEST(ServerIdentityTest, ANewSessionBeyondTenRevokesTheOldest) {
  BackendStorage storage(kSqlite);
  TestServer server(storage.address());
  // Registration gives session 0 and the loop adds sessions 1 to 10, so there are 11 in all. With
  // room for ten, 11 - 10 = 1 has to go, and that is tokens[0].
  std::vector<std::string> tokens = {server.NewPlayerToken("g-many-devices")};
  for (int i = 0; i < 10; ++i) {
    tokens.push_back(
        Invoke(*server.auth, &GameAuthServices::Stub::Login, GoogleLogin("g-many-devices"))
            .token());
  }
  EXPECT_EQ(GetUserInfo(server, tokens[0]).error_code(), grpc::StatusCode::UNAUTHENTICATED);
  // Starts at 1: the ten newer sessions must have outlived the removal of the first.
  for (size_t i = 1; i < tokens.size(); ++i) {
    EXPECT_TRUE(GetUserInfo(server, tokens[i]).ok()) << "session " << i;
  }
  // Asks the store as well, which shows that the revoked session no longer counts as live there.
  EXPECT_EQ(server.store().CountLiveSessions(server.now()), 10u);
}

// ---- limits and floods ----

TEST(ServerLimitsTest, SignInsAndRegistrationsPerPeerAreLimitedPerMinute) {
  BackendStorage storage(kSqlite);
  // Small limits let a few calls reach them. The two differ, so a mix-up of sign-ins and
  // registrations would show.
  TestServer server(storage.address(), [](ServerConfig& config) {
    config.sign_ins_per_minute = 3;
    config.registrations_per_minute = 2;
  });
  server.RegisterGoogle("g-peer-1");
  server.RegisterGoogle("g-peer-2");
  // A new id, so the refusal cannot come from a name already taken: two registrations used up the
  // limit and this is the third.
  GameServerAuth::RegisterRequest third;
  third.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
  third.set_google_id("g-peer-3");
  grpc::Status status;
  Invoke(*server.auth, &GameAuthServices::Stub::Register, third, &status);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);

  // All three pass although two registrations were accepted and one refused before, so
  // registrations do not use up the sign-in allowance.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(
        Invoke(*server.auth, &GameAuthServices::Stub::Login, GoogleLogin("g-peer-1")).success());
  }
  // The fourth sign-in, with the very request that has just succeeded three times: only the limit
  // can refuse it.
  Invoke(*server.auth, &GameAuthServices::Stub::Login, GoogleLogin("g-peer-1"), &status);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
  EXPECT_NE(status.error_message().find("try again"), std::string::npos);
}

TEST(ServerLimitsTest, ThreeHundredHealthWatchersLeaveThePlayersServed) {
  BackendStorage storage(kSqlite);
  TestServer server(storage.address());
  constexpr int kWatchers = 300;
  // The watchers get a channel apart from server.channel, which carries the player's calls below.
  auto health = Health::NewStub(LoopbackChannel(server.endpoint()));
  // With a completion queue this one thread can hold all 300 streams open; blocking streams would
  // need a thread each.
  grpc::CompletionQueue queue;
  std::vector<std::unique_ptr<grpc::ClientContext>> contexts;
  std::vector<std::unique_ptr<grpc::ClientAsyncReader<HealthCheckResponse>>> streams;
  // Sized once and never grown: gRPC writes into these elements later, so their addresses must not
  // move.
  std::vector<HealthCheckResponse> first(kWatchers);
  for (int i = 0; i < kWatchers; ++i) {
    contexts.push_back(std::make_unique<grpc::ClientContext>());
    // Tags tell only the kind of event: 1 for a started stream, 2 for a read, 3 for a finish.
    // Which stream it was does not matter, as the test only counts.
    streams.push_back(health->AsyncWatch(contexts.back().get(), HealthCheckRequest(), &queue,
                                         reinterpret_cast<void*>(1)));
    streams.back()->Read(&first[static_cast<size_t>(i)], reinterpret_cast<void*>(2));
  }
  // Every stream has started and either got its first status or was turned away.
  int answered = 0;
  // Each stream reports two events, its start and its first read, so 300 streams give 600.
  for (int event = 0; event < 2 * kWatchers; ++event) {
    void* tag = nullptr;
    bool ok = false;
    ASSERT_TRUE(queue.Next(&tag, &ok));
    // A read on a stream that was turned away also reports its event, but with ok false, so only
    // watchers that really got a status are counted.
    if (tag == reinterpret_cast<void*>(2) && ok) ++answered;
  }
  // Both bounds matter: a server that refused all watchers would pass the upper one, and a server
  // without a cap could pass the lower one.
  EXPECT_GT(answered, 0);
  EXPECT_LE(answered, kMaxHealthWatchers);

  // The accepted streams are still open here, so this is the call that must not have to wait for
  // them.
  EXPECT_TRUE(EchoWithin(server.channel, kPlayerPatience).ok());
  const std::string token = server.NewPlayerToken("g-during-watch-flood");
  EXPECT_TRUE(GetUserInfo(server, token).ok());

  std::vector<grpc::Status> ends(kWatchers);
  for (int i = 0; i < kWatchers; ++i) {
    // The cancel ends streams that are still open, and Finish then reports how each one ended. The
    // statuses in `ends` must stay in place until those events arrive.
    contexts[static_cast<size_t>(i)]->TryCancel();
    streams[static_cast<size_t>(i)]->Finish(&ends[static_cast<size_t>(i)],
                                            reinterpret_cast<void*>(3));
  }
  // One finish event for each stream. After them gRPC no longer writes to the contexts, readers or
  // statuses.
  for (int i = 0; i < kWatchers; ++i) {
    void* tag = nullptr;
    bool ok = false;
    ASSERT_TRUE(queue.Next(&tag, &ok));
  }
  // gRPC wants a queue shut down and then drained until Next returns false before it is destroyed,
  // and nothing may be queued after the shutdown.
  queue.Shutdown();
  void* tag = nullptr;
  bool ok = false;
  while (queue.Next(&tag, &ok)) {
  }
  EXPECT_TRUE(EchoWithin(LoopbackChannel(server.endpoint()), kPlayerPatience).ok());
}

TEST(ServerLimitsTest, AFloodOfPasswordSignInsIsTurnedAwayWhilePlayersAreServed) {
  BackendStorage storage(kSqlite);
  TestServer server(storage.address());
  GameServerAuth::RegisterRequest signup;
  signup.set_authtype(GameServerAuth::AUTH_TYPE_ACCOUNT);
  signup.set_account("flooded");
  signup.set_password("correct horse");
  // Without the account the flood would test sign-ins to an unknown name instead of wrong
  // passwords.
  ASSERT_TRUE(Invoke(*server.auth, &GameAuthServices::Stub::Register, signup).success());

  // More callers than the server has threads: queued password checks that held a thread each
  // would leave none for the players.
  constexpr int kFlood = 300;
  // Atomic because the caller threads raise both counters while this thread reads them.
  std::atomic<int> busy{0};
  std::atomic<int> started{0};
  // The callers send together, so that the checks come at once however slowly threads start.
  std::latch ready(kFlood);
  std::vector<std::thread> flood;
  for (int i = 0; i < kFlood; ++i) {
    flood.emplace_back([&] {
      GameServerAuth::LoginRequest login;
      login.set_authtype(GameServerAuth::AUTH_TYPE_ACCOUNT);
      login.set_account("flooded");
      login.set_password("wrong password");
      // Holds each thread until all 300 have arrived.
      ready.arrive_and_wait();
      // Raised behind the latch, so a count of 300 means that the callers are released and
      // sending, and the player's call below lands in the flood.
      ++started;
      grpc::Status status;
      Invoke(*server.auth, &GameAuthServices::Stub::Login, login, &status);
      // Only turned-away calls are counted. A caller whose password was checked and found wrong
      // gets some other answer.
      if (status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED) ++busy;
    });
  }
  while (started.load() < kFlood) std::this_thread::yield();
  // The hashes that run keep a few cores busy (slow under a sanitizer), so the player's call is
  // given longer than during the other floods. What this checks is that it is answered at all:
  // when waiting checks held the server's threads it was refused at once with "Server
  // Threadpool Exhausted".
  const auto echo = EchoWithin(LoopbackChannel(server.endpoint()), std::chrono::seconds(30));
  // An EXPECT, not an ASSERT: leaving the test here would destroy threads not yet joined, which
  // ends the process.
  EXPECT_TRUE(echo.ok()) << echo.error_message();
  // The threads use locals by reference, so they are joined before the count is read and before
  // the test returns.
  for (auto& caller : flood) caller.join();
  EXPECT_GT(busy.load(), 0) << "the password queue is bounded";
}

TEST(ServerLimitsTest, SignInsStillRunningWhenTheServerStopsAreAllAnswered) {
  BackendStorage storage(kSqlite);
  TestServer server(storage.address());
  // The player exists before the stop, so sign-ins can succeed until then.
  server.RegisterGoogle("g-signing-in-at-the-stop");
  constexpr int kCallers = 64;
  std::atomic<int> started{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      GameServerAuth::LoginRequest login;
      login.set_authtype(GameServerAuth::AUTH_TYPE_GOOGLE);
      login.set_google_id("g-signing-in-at-the-stop");
      ++started;
      // Twenty calls for each of 64 callers make up to 1280, so that the stop is likely to fall
      // among calls in flight.
      for (int call = 0; call < 20; ++call) {
        grpc::Status status;
        Invoke(*server.auth, &GameAuthServices::Stub::Login, login, &status);
        // Signed in, cut off by the stop, or refused once the server is gone: never left hanging.
        if (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) return;
      }
      // Reached only when none of the caller's calls ran into its deadline.
      ++answered;
    });
  }
  while (started.load() < kCallers) std::this_thread::yield();
  // Called while callers are still sending; calls in flight get 100 ms of grace.
  server.server().Shutdown(std::chrono::milliseconds(100));
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(answered.load(), kCallers);
}

// ---- health and storage ----

grpc::health::v1::HealthCheckResponse::ServingStatus HealthOf(TestServer& server) {
  auto health = Health::NewStub(server.channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  HealthCheckResponse reply;
  // The call's own status is ignored. If it fails, the reply keeps its default UNKNOWN, which
  // equals neither SERVING nor NOT_SERVING, so HealthBecomes just asks again.
  health->Check(&context, HealthCheckRequest(), &reply);
  return reply.status();
}

// Asks for the health until it reads `wanted` (the probe runs every second), at most 30 s.
bool HealthBecomes(TestServer& server, HealthCheckResponse::ServingStatus wanted) {
  // The steady clock keeps the limit true even if the system time is changed during the wait.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    if (HealthOf(server) == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(ServerHealthTest, NotServingWhilePostgresqlIsDownAndServingOnceItIsBack) {
  PgServer postgres;
  TempDir secret;
  std::vector<std::string> log;
  ServerLog::SetSink([&](const std::string& line) { log.push_back(line); });
  {
    TestServer server(postgres.CreateDatabase(), [&](ServerConfig& config) {
      config.secret_file = secret.path() + "/secret";
      // A short connect timeout lets the server notice the outage well inside the 30 seconds that
      // HealthBecomes waits.
      config.storage_connect_timeout = std::chrono::seconds(2);
    });
    // Taken before the outage, so the later calls depend on a session that already exists.
    const std::string token = server.NewPlayerToken("g-outage");
    EXPECT_EQ(HealthOf(server), HealthCheckResponse::SERVING);

    postgres.Pause();
    EXPECT_TRUE(HealthBecomes(server, HealthCheckResponse::NOT_SERVING));
    // UNAVAILABLE tells the client to try again later. UNAUTHENTICATED would look as if the
    // session were lost.
    EXPECT_EQ(GetUserInfo(server, token).error_code(), grpc::StatusCode::UNAVAILABLE);

    postgres.Resume();
    EXPECT_TRUE(HealthBecomes(server, HealthCheckResponse::SERVING));
    // The same token works again, so the outage has cost the player no session.
    EXPECT_TRUE(GetUserInfo(server, token).ok());
  }
  ServerLog::SetSink(nullptr);
  bool said_down = false;
  for (const std::string& line : log) {
    // Each log entry must stay on one line, even when it carries an error text from the database.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    said_down = said_down || line.find("cannot be reached") != std::string::npos;
  }
  EXPECT_TRUE(said_down);
}

TEST(ServerHealthTest, StorageFaultsRetryingCannotMendAreNotCalledUnavailable) {
  // One fault as the store throws it, the code the client gets and the text the first log line
  // must contain.
  struct Case {
    StoreFault fault;
    grpc::StatusCode code;
    const char* logged;
  };
  // Only the lost connection becomes UNAVAILABLE, which invites a retry. The other three become
  // INTERNAL, since asking again does not repair a damaged, read-only or full store.
  const Case cases[] = {
      {StoreFault::kUnavailable, grpc::StatusCode::UNAVAILABLE, "storage: lost"},
      {StoreFault::kCorrupt, grpc::StatusCode::INTERNAL, "storage fault (corruption)"},
      {StoreFault::kReadOnly, grpc::StatusCode::INTERNAL, "storage fault (read-only)"},
      {StoreFault::kDiskFull, grpc::StatusCode::INTERNAL, "storage fault (disk full)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    ServerLog::SetSink([&](const std::string& line) { log.push_back(line); });
    // The lambda only throws, so its return type has to be written out; otherwise it would be void
    // and not fit a call that returns a status.
    const grpc::Status status = RunCall("Test/Fault", [&](CallScope&) -> grpc::Status {
      throw StoreError("storage: lost", c.fault);
    });
    // Taken out before the checks, because a failed ASSERT leaves the test at once and the sink
    // would still point at the dead vector.
    ServerLog::SetSink(nullptr);
    EXPECT_EQ(status.error_code(), c.code) << c.logged;
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
  }
}

// ---- metrics ----

std::string HttpGet(int port, const std::string& path) {
  // A bare socket is enough for one GET. The result holds headers and body together and is empty
  // when connecting or sending fails, so the caller's search then fails and shows it.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string response;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // With HTTP/1.0 the server closes the connection after its answer, so the end of the page can
    // be read from the close instead of a length.
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[8192];
      // A page may come in several pieces. The loop ends on 0, the close, or on a negative result,
      // an error, and keeps what came before.
      for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        response.append(buffer, static_cast<size_t>(got));
      }
    }
  }
  close(fd);
  return response;
}

TEST(ServerMetricsTest, ThePageCountsCallsLatencyStorageAndRefusals) {
  BackendStorage storage(kSqlite);
  // Port 0 asks for a free port; metrics_port() then tells which one it became.
  TestServer server(storage.address(),
                    [](ServerConfig& config) { config.metrics = "127.0.0.1:0"; });
  ASSERT_GT(server.server().metrics_port(), 0);
  const std::string token = server.NewPlayerToken("g-metrics");
  ::User::SetStageInfoReq result;
  result.set_token(token);
  result.set_stage_num(1);
  // The score is left at 0, so nine stars on stage 1 are more than it earns. The refusal comes
  // back as success false and is counted under that reason.
  result.set_star_count(9);
  EXPECT_FALSE(Invoke(*server.play, &GamePlayServices::Stub::SetStageInfo, result).success());
  EXPECT_EQ(GetUserInfo(server, "not-a-token").error_code(), grpc::StatusCode::UNAUTHENTICATED);

  // Fetched after the calls, so the page already includes them.
  const std::string page = HttpGet(server.server().metrics_port(), "/metrics");
  // Lines with a 1 at the end check exact counts, for calls made once above. Histogram buckets are
  // cumulative, so "+Inf" holds every call and must read 1 however long it took. Three entries
  // check only the name, as their values are not fixed by this test.
  const std::string expected[] = {
      R"(prismdrop_calls_total{method="GameAuthServices/Register",status="OK"} 1)",
      R"(prismdrop_calls_total{method="GamePlayServices/GetUserInfo",status="UNAUTHENTICATED"} 1)",
      R"(prismdrop_call_duration_seconds_bucket{method="GamePlayServices/SetStageInfo",le="+Inf"} 1)",
      R"(prismdrop_refusals_total{reason="more stars than the score earns",what="GamePlayServices/SetStageInfo"} 1)",
      "prismdrop_storage_transactions_total",
      "prismdrop_storage_retries_total",
      "prismdrop_live_sessions",
      "prismdrop_storage_up 1",
  };
  for (const std::string& line : expected) {
    EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
  }
}

TEST(ServerMetricsTest, OffByDefault) {
  BackendStorage storage(kSqlite);
  TestServer server(storage.address());
  // Port 0 stands for no metrics page at all.
  EXPECT_EQ(server.server().metrics_port(), 0);
}

}  // namespace
}  // namespace prismdrop::server::testing
