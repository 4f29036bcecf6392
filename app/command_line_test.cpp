// Command-line parsing: accepted flags and the errors for bad ones.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace prismdrop {
namespace {

// Feeds argument lists to ParseCommandLine and checks the resulting fields or the error text.
// Accepted lines are covered first, then the defaults of an empty line, then a table of rejected
// ones. Nothing is opened or contacted, so the file names, folders and host are only sample text.
TEST(CommandLine, ReadsEveryFlag) {
  std::string error;
  const auto cl =
      ParseCommandLine({"--offscreen", "--frames", "3", "--screenshot", "out.png", "--assets", "/a",
                        "--data", "/d", "--seed", "42", "--scene", "game", "--size", "720x960"},
                       &error);
  // Stops the test here on failure, because the lines below dereference the result; the parser's
  // message is printed as the cause.
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->offscreen);
  EXPECT_EQ(cl->frames, 3);
  EXPECT_EQ(cl->screenshot, "out.png");
  EXPECT_EQ(cl->assets, "/a");
  EXPECT_EQ(cl->data, "/d");
  ASSERT_TRUE(cl->seed);
  EXPECT_EQ(*cl->seed, 42u);
  EXPECT_EQ(cl->scene, "game");
  EXPECT_EQ(cl->width, 720);
  EXPECT_EQ(cl->height, 960);
  // Needs its own call, since --script is refused together with the --frames used above.
  const auto scripted = ParseCommandLine({"--offscreen", "--script", "walk.txt"}, &error);
  ASSERT_TRUE(scripted) << error;
  EXPECT_EQ(scripted->script, "walk.txt");
}

TEST(CommandLine, KeepsTheServerOptionsForTheServerSettings) {
  std::string error;
  const auto cl = ParseCommandLine(
      {"--server", "host:9000", "--server-deadline", "5", "--server-tls", "--server-ca", "ca.pem"},
      &error);
  ASSERT_TRUE(cl) << error;
  // Comparing the optional directly with text also fails when it is empty, so no separate presence
  // check is needed.
  EXPECT_EQ(cl->server, "host:9000");
  EXPECT_EQ(cl->serverDeadline, "5");
  EXPECT_TRUE(cl->serverTls);
  EXPECT_EQ(cl->serverCa, "ca.pem");
  const auto none = ParseCommandLine({}, &error);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->server) << "no --server: the game runs its own server";
}

// An empty argument list skips the parsing loop, so these values come straight from CommandLine's
// initialisers.
TEST(CommandLine, DefaultsRunAWindowUntilQuit) {
  std::string error;
  const auto cl = ParseCommandLine({}, &error);
  ASSERT_TRUE(cl);
  EXPECT_FALSE(cl->offscreen);
  EXPECT_EQ(cl->frames, -1);
  EXPECT_TRUE(cl->screenshot.empty());
  EXPECT_FALSE(cl->seed);
  EXPECT_EQ(cl->scene, "start");
}

TEST(CommandLine, RejectsBadInputWithAReason) {
  // Each `reason` is only a fragment of the expected message, so the rest of the wording can
  // change without breaking the case. The last two rows use flags that are valid singly and fail
  // in the checks after the loop.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--fullscreen"}, "unknown argument \"--fullscreen\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "0"}, "at least 1"},
      {{"--frames", "12x"}, "not \"12x\""},
      {{"--seed", "-1"}, "--seed needs a non-negative whole number"},
      {{"--screenshot", ""}, "--screenshot needs a value"},
      {{"--assets"}, "--assets needs a value"},
      {{"--scene"}, "--scene needs a value"},
      {{"--server"}, "--server needs a value"},
      {{"--size", "720"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "8x960"}, "not \"8x960\""},
      {{"--script", "a.txt"}, "give --offscreen too"},
      {{"--offscreen", "--script", "a.txt", "--frames", "5"}, "--frames does not go with it"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case keeps an earlier message from satisfying a later one.
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace prismdrop
