#pragma once
// The one error type of level and template data: names the file, the JSON pointer and what was
// expected, so a broken level is fixed without a debugger.

#include <stdexcept>
#include <string>

namespace otlak {

class LevelError : public std::runtime_error {
 public:
  LevelError(std::string file, std::string pointer, std::string message)
      : std::runtime_error(printable(file) + ": " + (pointer.empty() ? "/" : printable(pointer)) +
                           ": " + printable(message)),
        file_(std::move(file)),
        pointer_(std::move(pointer)),
        message_(std::move(message)) {}

  const std::string& file() const { return file_; }
  const std::string& pointer() const { return pointer_; }
  const std::string& message() const { return message_; }

 private:
  // Control characters (a NUL in a key, say) are written as \xNN so the message is never cut off.
  static std::string printable(const std::string& s) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (const char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u != 0x7f) {
        out += c;
      } else {
        out += "\\x";
        out += hex[u >> 4];
        out += hex[u & 15];
      }
    }
    return out;
  }

  std::string file_, pointer_, message_;
};

}  // namespace otlak
