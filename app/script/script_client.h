// The scripted client: `prismdrop --offscreen --script FILE` plays a player script on the real
// game (the start scene already open) and ends with the script's exit status.
#pragma once

#include <string>

namespace prismdrop {
class GameServerConnection;
}

namespace prismdrop::script {

// Runs the script in `file` ("-": read from standard input line by line, each line run as it
// arrives) on the offscreen surface, `print` lines to standard output and the reason of a
// failure to standard error. Returns the exit status (script_lines.h).
int RunScriptedClient(const std::string& file, GameServerConnection& server);

}  // namespace prismdrop::script
