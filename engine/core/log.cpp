// Log sinks: stderr, an optional file, and the captures tests install.
#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {

namespace {

// Sends each log line to the live captures, to stderr and to a file if one is open. The settings
// for all three sit in this one process-wide state, which WriteLog consults on every call.
// LogCapture objects enter themselves on construction and leave on destruction, and `silencing`
// counts those that mute stderr, so echo returns only when the last of them is gone.
struct LogState {
  std::ofstream file;
  bool echo = true;
  std::vector<LogCapture*> captures;
  int silencing = 0;
};

LogState& State() {
  // Built on first use, so logging also works from the initializers of other static objects.
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
    case LogLevel::Info:
      break;
  }
  return "";
}

}  // namespace

void WriteLog(LogLevel level, std::string_view text) {
  LogState& s = State();
  // Captures get the text without its level prefix and regardless of the echo settings.
  for (LogCapture* c : s.captures) c->lines_.push_back(LogLine{level, std::string(text)});
  if (s.echo && s.silencing == 0) {
    std::cerr << Prefix(level) << text << '\n';
  }
  if (s.file.is_open()) {
    s.file << Prefix(level) << text << '\n';
    // Flushed after every line, so the last messages are handed over even if the process dies soon
    // after.
    s.file.flush();
  }
}

bool LogSettings::OpenFile(const std::string& path) {
  LogState& s = State();
  s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    // The file is closed at this point, so this message reaches only captures and stderr.
    WriteLog(LogLevel::Error, "Log: cannot open log file " + path);
    return false;
  }
  return true;
}

void LogSettings::CloseFile() {
  State().file.close();
}

void LogSettings::EchoToStderr(bool on) {
  State().echo = on;
}

LogCapture::LogCapture(bool silence) : silence_(silence) {
  State().captures.push_back(this);
  if (silence_) ++State().silencing;
}

LogCapture::~LogCapture() {
  // Removed by address, so captures may end in any order.
  std::erase(State().captures, this);
  if (silence_) --State().silencing;
}

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

int LogCapture::Count(std::string_view fragment) const {
  int n = 0;
  for (const auto& l : lines_) n += l.text.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace engine
