// The server's log lines: level filter, UTC time stamp, one locked write per line.
#include "server/server_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace prismdrop::server {

namespace {
// Formats log entries and sends them to stderr or to an installed sink. Write drops entries above
// the current level, while Notice skips that test; both end in WriteLine, which builds the line
// and then outputs it under the mutex. The level is atomic, so filtering takes no lock.
std::atomic<int> g_level{static_cast<int>(LogLevel::kInfo)};

std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part within the second: 1,700,000,000,123 ms gives 123.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  // gmtime_r fills the caller's struct, whereas gmtime shares one between threads.
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}
}  // namespace

// Guards sink_ and keeps output to one line at a time.
std::mutex ServerLog::mutex_;
ServerLog::Sink ServerLog::sink_;

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
  if (text == "error") return LogLevel::kError;
  if (text == "warn") return LogLevel::kWarn;
  if (text == "info") return LogLevel::kInfo;
  if (text == "debug") return LogLevel::kDebug;
  return std::nullopt;
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kError:
      return "error";
    case LogLevel::kWarn:
      return "warn";
    case LogLevel::kInfo:
      return "info";
    case LogLevel::kDebug:
      return "debug";
  }
  return "info";
}

void ServerLog::SetLevel(LogLevel level) {
  g_level.store(static_cast<int>(level));
}

bool ServerLog::Enabled(LogLevel level) {
  // Lower values are more severe: at kWarn (1), kError (0) passes and kInfo (2) does not.
  return static_cast<int>(level) <= g_level.load();
}

void ServerLog::SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sink_ = std::move(sink);
}

void ServerLog::Write(LogLevel level, std::string_view subsystem, std::string_view text) {
  if (!Enabled(level)) return;
  // Indexed by the enum's value, so the order must follow LogLevel.
  static const char* const kLabels[] = {"ERROR", "WARN", "INFO", "DEBUG"};
  WriteLine(kLabels[static_cast<int>(level)], subsystem, text);
}

void ServerLog::Notice(std::string_view subsystem, std::string_view text) {
  WriteLine("NOTICE", subsystem, text);
}

void ServerLog::WriteLine(const char* label, std::string_view subsystem, std::string_view text) {
  std::string line = TimeStamp();
  line += ' ';
  line += label;
  line += ' ';
  line += subsystem;
  line += ": ";
  // One entry is one line, whatever the text holds (a database's message may span several).
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  std::lock_guard<std::mutex> lock(mutex_);
  if (sink_) {
    // Runs with mutex_ held: a sink that logs or calls SetSink would lock it twice and deadlock.
    sink_(line);
    return;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace prismdrop::server
