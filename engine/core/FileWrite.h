#pragma once
// Files the program writes (pictures, dumps, traces) are checked to the end: a write that the
// disk refuses is often seen only when the buffer is flushed or the file closed, so both count.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace otlak {

// Writes `bytes` to `file` (created or truncated). False with "cannot write <file>: <cause>" in
// `error` when opening, writing, flushing or closing fails.
bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// A file written through stdio (fprintf and friends) that remembers why its first refused write
// failed: stdio keeps only an error flag, and the cause is gone by the time the file is closed.
class CheckedFile {
 public:
  CheckedFile() = default;
  ~CheckedFile();  // closes without a report
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  bool open(const std::filesystem::path& file, std::string& error);  // created or truncated
  std::FILE* get() const { return f_; }                              // null until opened
  // Flushes and closes; "" when every write reached the file, else the cause ("No space left on
  // device"). Nothing to close gives "".
  std::string close();

 private:
  static long write(void* self, const char* data, std::size_t size);
  std::FILE* f_ = nullptr;
  int fd_ = -1;
  int firstError_ = 0;
};

}  // namespace otlak
