// The secret file, the platform id hashes, the per-peer limits and the one-line log.
#include "server/server_secret.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "server/credentials.h"
#include "server/peer_limits.h"
#include "server/server_log.h"

namespace prismdrop::server {
namespace {

// Checks the key file, the hashes made with such a key, the per-peer limit and the flattening of
// log messages. Each key file case works in a fresh temporary folder, removed afterwards, so no
// key passes from one case to another. The limiter is handed its times and the log writes to a
// sink the test installs, so neither needs real waiting or output files.
class SecretFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitCredentials());
    // mkdtemp overwrites the X characters in place, so the pattern is a writable string and is
    // copied to folder_ only afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "prismdrop-secret-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(SecretFile, IsMadeOnceOwnerOnlyAndReadBack) {
  // The "sub" folder does not exist yet, so the first load has to create it too.
  const std::string path = folder_ + "/sub/prismdrop-server.secret";
  const std::string key = LoadOrCreateSecret(path);
  EXPECT_EQ(key.size(), 32u);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(LoadOrCreateSecret(path), key) << "the same key on every start";
}

TEST_F(SecretFile, RefusesFilesOthersCanReadAndMalformedOnes) {
  const std::string open_file = folder_ + "/open.secret";
  LoadOrCreateSecret(open_file);
  // The content is still a good key, so only the mode can cause the refusal.
  chmod(open_file.c_str(), 0644);
  EXPECT_THROW(LoadOrCreateSecret(open_file), std::runtime_error);

  const std::string malformed = folder_ + "/bad.secret";
  std::ofstream(malformed) << "not hex\n";
  // Owner-only mode, so that the content alone is what gets refused.
  chmod(malformed.c_str(), 0600);
  EXPECT_THROW(LoadOrCreateSecret(malformed), std::runtime_error);
}

TEST_F(SecretFile, PlatformIdHashesNeedTheKey) {
  const std::string key = SecretKeyFromHex(NewSecretKeyHex());
  const std::string other = SecretKeyFromHex(NewSecretKeyHex());
  const std::string hash = PlatformIdHash(key, "g-123");
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(PlatformIdHash(key, "g-123"), hash);
  EXPECT_NE(PlatformIdHash(other, "g-123"), hash);
  EXPECT_NE(PlatformIdHash(key, "g-124"), hash);
  EXPECT_EQ(SecretKeyFromHex("abc"), "");
}

TEST(PeerRateLimiter, CountsPerAddressPerMinute) {
  PeerRateLimiter limiter(2);
  const auto start = PeerRateLimiter::Clock::now();
  EXPECT_TRUE(limiter.Allow("ipv4:10.0.0.1:5000", start));
  EXPECT_TRUE(limiter.Allow("ipv4:10.0.0.1:5001", start)) << "another port, the same peer";
  // The limit is 2 and ports 5000 and 5001 used it up.
  EXPECT_FALSE(limiter.Allow("ipv4:10.0.0.1:5002", start));
  EXPECT_TRUE(limiter.Allow("ipv6:[::1]:5000", start)) << "another peer has its own minute";
  EXPECT_TRUE(limiter.Allow("ipv4:10.0.0.1:5003", start + std::chrono::seconds(61)));
  PeerRateLimiter unlimited(0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(unlimited.Allow("ipv4:10.0.0.1:1", start));
  EXPECT_EQ(PeerAddress("ipv6:[::1]:5000"), "ipv6:[::1]");
}

TEST(ServerLogLines, AMessageOfSeveralLinesIsWrittenAsOne) {
  std::vector<std::string> lines;
  // The sink holds `lines` by reference, so it is taken out before `lines` goes away.
  ServerLog::SetSink([&](const std::string& line) { lines.push_back(line); });
  LogError("storage", "connection failed: refused\n\tIs the server running?\r\n");
  ServerLog::SetSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find('\n'), std::string::npos);
  // The inner line break becomes one space and the tab after it stays.
  EXPECT_NE(lines[0].find("refused \tIs the server running?"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace prismdrop::server
