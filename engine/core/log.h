// The engine log: one line per message to stderr and to the log file. Messages are built from
// any streamable values: Log("play lase life : ", lifes). Tests read lines through LogCapture.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Writes one line. Newlines inside `text` are kept as they are.
void WriteLog(LogLevel level, std::string_view text);

template <class... Args>
std::string LogText(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

template <class... Args>
void Log(const Args&... args) {
  WriteLog(LogLevel::Info, LogText(args...));
}
template <class... Args>
void LogWarning(const Args&... args) {
  WriteLog(LogLevel::Warning, LogText(args...));
}
template <class... Args>
void LogError(const Args&... args) {
  WriteLog(LogLevel::Error, LogText(args...));
}

class LogSettings {
 public:
  // Also appends every line to `path` (created if needed); empty: no file. Returns false (and
  // logs) when the file cannot be opened.
  static bool OpenFile(const std::string& path);
  static void CloseFile();
  // Whether lines go to stderr (default true).
  static void EchoToStderr(bool on);
};

// Collects every line written while it lives (nested captures each see all lines).
class LogCapture {
 public:
  // With `silence` the lines do not reach stderr while captured.
  explicit LogCapture(bool silence = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  std::vector<std::string> texts() const;
  // Lines containing `fragment`.
  int Count(std::string_view fragment) const;
  bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
  void Clear() { lines_.clear(); }

 private:
  friend void WriteLog(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  bool silence_;
};

}  // namespace engine
