// The scripted client's run: read the script, draw offscreen, run it line by line.
#include "app/script/script_client.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/script/script_runner.h"
#include "engine/core/application.h"
#include "engine/core/screen.h"

namespace prismdrop::script {

namespace {

int Report(int code, const std::string& failure) {
  if (code != kScriptPassed) std::fprintf(stderr, "script: %s\n", failure.c_str());
  return code;
}

}  // namespace

int RunScriptedClient(const std::string& file, GameServerConnection& server) {
  std::vector<ScriptLine> lines;
  std::string failure;
  const bool streaming = file == "-";
  if (!streaming) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return Report(kMalformedScript, "cannot read the script " + file);
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseScript(text.str(), &lines, &failure)) return Report(kMalformedScript, failure);
  }
  // Frames are not drawn (the UI is laid out for the 540 x 960 surface all the same), so a script
  // runs as fast as the game logic allows; `screenshot` draws the one frame it writes.
  engine::Screen::SetSize(540, 960);
  ScriptRunner runner(server, std::cout);
  const int code =
      streaming ? RunScriptStream(runner, std::cin, &failure) : RunScript(runner, lines, &failure);
  engine::Application::NotifyQuit();
  return Report(code, failure);
}

}  // namespace prismdrop::script
