// The server's log: one line per event, written whole under a lock so lines from concurrent calls
// never interleave. Goes to stderr unless a sink is installed (tests read it back).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace prismdrop::server {

enum class LogLevel { kError = 0, kWarn = 1, kInfo = 2, kDebug = 3 };

// "error", "warn", "info", "debug"; nullopt for anything else.
std::optional<LogLevel> ParseLogLevel(std::string_view text);
const char* LogLevelName(LogLevel level);

class ServerLog {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // Lines at `level` or more severe are written; the rest are dropped before formatting.
  static void SetLevel(LogLevel level);
  static bool Enabled(LogLevel level);

  // Replaces the output (empty sink: back to stderr). A line reaches the sink without its newline.
  static void SetSink(Sink sink);

  // Writes "<UTC time> <LEVEL> <subsystem>: <text>" as one line: line breaks in `text` become
  // spaces.
  static void Write(LogLevel level, std::string_view subsystem, std::string_view text);
  // Writes a NOTICE line whatever the level: start, address, stop.
  static void Notice(std::string_view subsystem, std::string_view text);

 private:
  static void WriteLine(const char* label, std::string_view subsystem, std::string_view text);

  static std::mutex mutex_;
  static Sink sink_;
};

inline void LogError(std::string_view subsystem, std::string_view text) {
  ServerLog::Write(LogLevel::kError, subsystem, text);
}
inline void LogWarn(std::string_view subsystem, std::string_view text) {
  ServerLog::Write(LogLevel::kWarn, subsystem, text);
}
inline void LogNotice(std::string_view subsystem, std::string_view text) {
  ServerLog::Notice(subsystem, text);
}
inline void LogInfo(std::string_view subsystem, std::string_view text) {
  ServerLog::Write(LogLevel::kInfo, subsystem, text);
}

}  // namespace prismdrop::server
