/*
 * Sends each line through write(), which echoes it to stderr if asked and keeps the newest
 * capacity_ entries.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace otlak {

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  // Counted apart from entries_, so errors pushed out of the buffer still count.
  if (level == LogLevel::Error) ++errorCount_;
  if (echo_) {
    // The precision bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                 static_cast<int>(text.size()), text.data());
  }
  entries_.push_back(LogEntry{level, std::string(text)});
  while (entries_.size() > capacity_) entries_.pop_front();
}

std::vector<std::string> Log::errors() const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.level == LogLevel::Error) out.push_back(e.text);
  return out;
}

bool Log::contains(std::string_view fragment) const {
  for (const auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::clear() {
  entries_.clear();
  errorCount_ = 0;
}

}  // namespace otlak
