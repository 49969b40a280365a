#pragma once
// Running `otlak autoplay` from tests as a child whose per-frame trace comes through a pipe, so the
// test can kill it at a chosen frame (plain runs use test::runOtlak). Plus the two views of the
// saved state a test compares: a trace line and the settings file on disk.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace otlak::test::autoplay {

constexpr int kSavedValues = 29;  // GameData's properties, in declaration order

// One line of `--trace`: the frame, the loaded level and the saved values after that frame.
struct TraceLine {
  long long frame = -1;
  std::string level;
  std::array<float, kSavedValues> values{};
};
TraceLine parseTraceLine(const std::string& line);  // throws on a malformed line
std::vector<TraceLine> readTrace(const std::filesystem::path& file);

// The saved values as the settings file holds them (defaults for missing keys), same order.
std::array<float, kSavedValues> savedValues(const std::filesystem::path& dataDir);
// Position of a property in the arrays above; throws if unknown
int savedIndex(const std::string& key);

// An autoplay child writing its trace into a pipe.
class TracedChild {
 public:
  // Args after `otlak`, without --trace
  explicit TracedChild(const std::vector<std::string>& args);
  ~TracedChild();  // kills and reaps a child still running
  TracedChild(const TracedChild&) = delete;
  TracedChild& operator=(const TracedChild&) = delete;

  // Reads trace lines until one for `frame` came; false at the pipe's end
  bool readUntil(long long frame);
  void kill();  // SIGKILL, reap, then read what it wrote before it died
  const std::vector<TraceLine>& lines() const { return lines_; }
  bool killedBySignal() const { return killed_; }

 private:
  bool readSome();
  int pid_ = -1;
  int fd_ = -1;
  std::string pending_;
  std::vector<TraceLine> lines_;
  bool killed_ = false;
};

}  // namespace otlak::test::autoplay
