#pragma once
// The one error type of level and template data: names the file, the JSON pointer and what was
// expected, so a broken level is fixed without a debugger.

#include <stdexcept>
#include <string>

namespace otlak {

class LevelError : public std::runtime_error {
 public:
  LevelError(std::string file, std::string pointer, std::string message)
      : std::runtime_error(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message),
        file_(std::move(file)),
        pointer_(std::move(pointer)),
        message_(std::move(message)) {}

  const std::string& file() const { return file_; }
  const std::string& pointer() const { return pointer_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_, pointer_, message_;
};

}  // namespace otlak
