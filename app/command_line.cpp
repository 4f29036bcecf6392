// Command-line parsing for the client.
#include "app/command_line.h"

#include <cstdint>

#include "engine/core/whole_number.h"

namespace prismdrop {

namespace {

// Turns the client's arguments into a CommandLine in one left-to-right pass, then checks the rules
// that involve several flags. The main loop matches each flag, takes its value through a shared
// lambda and converts numbers on the spot; ParseSize does so for the width and height pair. The
// first problem ends the parse with a message and no result, so callers never see a half-filled
// CommandLine. Server values are only stored as text here, and the usage text is built separately.
bool ParseSize(const std::string& text, CommandLine& cl) {
  // Splits at the first 'x': "720x960" gives "720" and "960". With "720x" the second substr starts
  // at the end of the string, which is allowed and gives an empty string.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto w = engine::ParseWholeNumber<int>(text.substr(0, x));
  const auto h = engine::ParseWholeNumber<int>(text.substr(x + 1));
  // Both bounds are inclusive, and a failed conversion is caught before the value is read.
  const auto fits = [](const std::optional<int>& v) { return v && *v >= 16 && *v <= 8192; };
  // Both sides are checked before either is stored, so a bad height can't leave a new width
  // behind.
  if (!fits(w) || !fits(h)) return false;
  cl.width = *w;
  cl.height = *h;
  return true;
}

}  // namespace

// `error` must not be null, as failures write through it; on success it is left untouched. A
// repeated flag overwrites its earlier value, so the last one wins.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Captures `i` by reference: taking a value also moves the loop past it, so it isn't read as a
    // flag. The next argument is taken whatever it looks like, so "--data --help" stores "--help"
    // as the folder.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = flag + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (flag == "--offscreen") {
      cl.offscreen = true;
    } else if (flag == "--help" || flag == "-h") {
      // Parsing goes on after this, so a bad argument elsewhere still makes the command line fail.
      cl.help = true;
    } else if (flag == "--frames") {
      if (!value(text)) return std::nullopt;
      const auto frames = engine::ParseWholeNumber<int>(text);
      // Refusing values below 1 also keeps -1 free to mean that no count was given.
      if (!frames || *frames < 1) {
        *error = "--frames needs a whole number of at least 1, not \"" + text + "\"";
        return std::nullopt;
      }
      cl.frames = *frames;
    } else if (flag == "--size") {
      if (!value(text)) return std::nullopt;
      if (!ParseSize(text, cl)) {
        *error = "--size needs WIDTHxHEIGHT in pixels, each 16 to 8192, not \"" + text + "\"";
        return std::nullopt;
      }
    } else if (flag == "--seed") {
      if (!value(text)) return std::nullopt;
      cl.seed = engine::ParseWholeNumber<uint64_t>(text);
      if (!cl.seed) {
        *error = "--seed needs a non-negative whole number, not \"" + text + "\"";
        return std::nullopt;
      }
    } else if (flag == "--screenshot") {
      if (!value(cl.screenshot)) return std::nullopt;
    } else if (flag == "--assets") {
      if (!value(cl.assets)) return std::nullopt;
    } else if (flag == "--data") {
      if (!value(cl.data)) return std::nullopt;
    } else if (flag == "--scene") {
      if (!value(cl.scene)) return std::nullopt;
    } else if (flag == "--server") {
      if (!value(text)) return std::nullopt;
      cl.server = text;
    } else if (flag == "--script") {
      if (!value(cl.script)) return std::nullopt;
    } else if (flag == "--server-deadline") {
      if (!value(text)) return std::nullopt;
      cl.serverDeadline = text;
    } else if (flag == "--server-tls") {
      cl.serverTls = true;
    } else if (flag == "--server-ca") {
      if (!value(text)) return std::nullopt;
      cl.serverCa = text;
    } else {
      *error = "unknown argument \"" + flag + "\"";
      return std::nullopt;
    }
  }
  // Checked after the loop so that the order of flags doesn't matter: "--script a.txt --offscreen"
  // passes too.
  if (!cl.script.empty() && !cl.offscreen) {
    *error = "--script runs offscreen only; give --offscreen too";
    return std::nullopt;
  }
  if (!cl.script.empty() && cl.frames != -1) {
    *error = "--script ends when the script does; --frames does not go with it";
    return std::nullopt;
  }
  return cl;
}

// The defaults quoted here are typed by hand and must be kept in step with the initial values in
// CommandLine.
std::string UsageText(const std::string& program) {
  return "usage: " + program +
         " [--offscreen] [--frames N] [--size WxH] [--screenshot FILE.png] [--scene NAME]\n"
         "       [--assets DIR] [--data DIR] [--seed N] [--server HOST:PORT] [--server-deadline "
         "S]\n"
         "       [--server-tls] [--server-ca FILE] [--script FILE]\n"
         "  --offscreen        draw without a window (fixed 60 fps clock)\n"
         "  --frames N         stop after N frames (offscreen default: 1)\n"
         "  --size WxH         window or offscreen surface in pixels (default 540x960)\n"
         "  --screenshot FILE  write the last frame to FILE as PNG\n"
         "  --scene NAME       open the scene NAME (assets/scenes/NAME.json) instead of \"start\"\n"
         "  --assets DIR|ZIP   read game data from DIR, or from the archive ZIP, instead of\n"
         "                     ../share/prismdrop from the program's folder (for the build tree's\n"
         "                     program: the source's assets/)\n"
         "  --data DIR         keep settings and the log in DIR\n"
         "  --seed N           seed the random generator (replayable runs)\n"
         "  --server HOST:PORT the game server (also PRISMDROP_SERVER); without one the game\n"
         "                     runs its own server in-process, kept in the data folder\n"
         "  --server-deadline S  longest wait for one server call in seconds, 0: no limit\n"
         "  --server-tls       speak TLS to --server, trusting the system's CAs\n"
         "                     (also PRISMDROP_SERVER_TLS=1)\n"
         "  --server-ca FILE   speak TLS to --server, trusting the CA in the PEM FILE\n"
         "                     (also PRISMDROP_SERVER_CA)\n"
         "  --script FILE      with --offscreen: play the player script FILE (\"-\": standard\n"
         "                     input) and exit 0 when every expectation holds, 1 when one fails,\n"
         "                     2 for a malformed script, 3 when an until times out\n";
}

}  // namespace prismdrop
