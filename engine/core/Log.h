#pragma once
// The engine's log: ordinary and error lines, to stderr and to a ring buffer that tests and the
// dump read. One per engine; not thread-safe (the game has one thread).

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace otlak {

enum class LogLevel { Info, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  explicit Log(std::size_t capacity = 4096) : capacity_(capacity) {}

  void info(std::string_view text);
  void error(std::string_view text);
  void write(LogLevel level, std::string_view text);

  const std::deque<LogEntry>& entries() const { return entries_; }  // oldest first
  std::vector<std::string> errors() const;                          // texts of error entries kept
  std::size_t errorCount() const { return errorCount_; }  // all errors ever, not just kept
  bool contains(std::string_view fragment) const;         // any kept entry's text
  void clear();

  void setEcho(bool echo) { echo_ = echo; }  // copy lines to stderr (default on)

 private:
  std::size_t capacity_;
  std::deque<LogEntry> entries_;
  std::size_t errorCount_ = 0;
  bool echo_ = true;
};

}  // namespace otlak
