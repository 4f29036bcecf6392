// Tokens and passwords: form, randomness, hashing and verification.
#include "server/credentials.h"

#include <gtest/gtest.h>

#include <set>

namespace prismdrop::server {
namespace {

// Checks the credential functions through their public interface alone: the form of tokens, their
// hashes, password strings and bounded random numbers. The fixture starts libsodium before each
// test, as those functions require, and a failed start ends that test before its body runs.
class Credentials : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InitCredentials()); }
};

TEST_F(Credentials, TokensAreWellFormedAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string token = NewToken();
    EXPECT_TRUE(IsWellFormedToken(token)) << token;
    EXPECT_TRUE(seen.insert(token).second);
  }
  const std::string good = NewToken();
  // Each text breaks the form in one way: empty, 63 digits, 65 digits, a letter past f, upper
  // case, and 64 characters ending in a NUL, which counts towards the size but is no digit.
  for (std::string bad : {std::string(), good.substr(1), good + "0", std::string(64, 'g'),
                          std::string(64, 'A'), std::string(63, '0') + '\0'}) {
    EXPECT_FALSE(IsWellFormedToken(bad));
  }
}

TEST_F(Credentials, TokenHashIsStableAndNotTheToken) {
  const std::string token = NewToken();
  const std::string hash = TokenHash(token);
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(hash, TokenHash(token));
  EXPECT_NE(hash, token);
  EXPECT_NE(hash, TokenHash(NewToken()));
  // BLAKE2b-256 of the empty string, a fixed vector.
  EXPECT_EQ(TokenHash(""), "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
}

TEST_F(Credentials, PasswordsVerifyOnlyWithTheRightText) {
  const std::string stored = HashPassword("correct horse");
  ASSERT_FALSE(stored.empty());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
  EXPECT_NE(stored, HashPassword("correct horse"));  // salted
  EXPECT_TRUE(VerifyPassword(stored, "correct horse"));
  EXPECT_FALSE(VerifyPassword(stored, "correct horse "));
  EXPECT_FALSE(VerifyPassword(stored, ""));
  EXPECT_FALSE(VerifyPassword("", "correct horse"));
  // The prefix is right but the rest cannot be parsed, which must read as a mismatch.
  EXPECT_FALSE(VerifyPassword("$argon2id$garbage", "correct horse"));
}

TEST_F(Credentials, RandomBelowStaysInRange) {
  for (int i = 0; i < 1000; ++i) EXPECT_LT(RandomBelow(7), 7u);
}

}  // namespace
}  // namespace prismdrop::server
