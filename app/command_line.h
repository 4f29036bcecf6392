// The client's command line: flags, their values and the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace prismdrop {

struct CommandLine {
  bool offscreen = false;
  int frames = -1;                // -1: until quit (offscreen: one frame)
  std::string screenshot;         // PNG written after the last frame
  int width = 540, height = 960;  // --size WxH: the window or offscreen surface in pixels
  std::string assets;             // asset folder; empty: the default
  std::string data;               // data folder; empty: the default
  std::string scene = "start";    // the scene opened first (assets/scenes/<scene>.json)
  std::optional<uint64_t> seed;
  std::optional<std::string> server;          // --server HOST:PORT as given (checked later)
  std::optional<std::string> serverDeadline;  // --server-deadline SECONDS as given
  bool serverTls = false;                     // --server-tls: TLS with the system's roots
  std::optional<std::string> serverCa;        // --server-ca FILE: TLS with this CA
  std::string script;  // --script FILE: a player script to run ("-": standard input)
  bool help = false;
};

// Parses `args` (without the program name). On a bad command line returns nullopt and sets
// `error` to a one-line reason.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error);

std::string UsageText(const std::string& program);

}  // namespace prismdrop
