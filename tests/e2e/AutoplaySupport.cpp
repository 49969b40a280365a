/*
 * Turns an autoplay run's saved state into comparable arrays, from the trace text or from the
 * settings file, and runs a child that can be killed mid-game. Trace lines, savedValues and
 * savedIndex must agree on one order, that of GameData::forEachProperty. The child's bytes go from
 * the pipe into pending_, and complete lines are parsed into lines_. Call kill() before trusting
 * lines() as everything the child managed to write.
 */
#include "tests/e2e/AutoplaySupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "game/state/GameData.h"

namespace otlak::test::autoplay {

TraceLine parseTraceLine(const std::string& line) {
  std::istringstream in(line);
  TraceLine t;
  in >> t.frame >> t.level;
  for (float& v : t.values) in >> v;
  // A failed extraction leaves the stream failed, so one check here covers every field; extra text
  // after the last value is not noticed.
  if (!in) throw std::runtime_error("malformed trace line: " + line);
  return t;
}

std::vector<TraceLine> readTrace(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<TraceLine> out;
  for (std::string line; std::getline(in, line);) out.push_back(parseTraceLine(line));
  return out;
}

std::array<float, kSavedValues> savedValues(const std::filesystem::path& dataDir) {
  Log log;
  log.setEcho(false);
  auto store =
      SqliteSettingsStore::open(dataDir / std::string(SqliteSettingsStore::kFileName), log);
  if (log.errorCount() > 0)
    throw std::runtime_error("the settings file did not open cleanly: " + log.errors().front());
  std::array<float, kSavedValues> out{};
  std::size_t i = 0;
  GameData::forEachProperty([&](const auto& p) {
    using T = std::decay_t<decltype(p.defaultValue())>;
    // Integer properties are widened to float so they compare directly with trace values.
    if constexpr (std::is_same_v<T, float>)
      out[i++] = store->getFloat(p.key(), p.defaultValue());
    else
      out[i++] = static_cast<float>(store->getInt(p.key(), p.defaultValue()));
  });
  return out;
}

int savedIndex(const std::string& key) {
  int i = 0, found = -1;
  GameData::forEachProperty([&](const auto& p) {
    if (key == p.key()) found = i;
    ++i;
  });
  if (found < 0) throw std::runtime_error("no saved value named " + key);
  return found;
}

TracedChild::TracedChild(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Everything the child needs is built before fork: only exec-safe calls after it.
  std::vector<std::string> argv = {OTLAK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("--trace");
  // The write end is passed by number: pipe() sets no close-on-exec flag, so it stays open across
  // execv.
  argv.push_back("/dev/fd/" + std::to_string(fds[1]));
  std::vector<char*> cargv;
  // These pointers go into argv's strings, so argv must not change from here on.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const int devnull = ::open("/dev/null", O_WRONLY);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(fds[0]);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execv(cargv[0], cargv.data());
    // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from the
    // test process.
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the pipe, and draining
  // it would hang.
  close(fds[1]);
  close(devnull);
  fd_ = fds[0];
}

TracedChild::~TracedChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

bool TracedChild::readSome() {
  char buf[1 << 16];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return false;
  pending_.append(buf, static_cast<std::size_t>(n));
  // A chunk can end mid-line: from "1 ...\n2 lev" frame 1 is parsed and "2 lev" waits for the next
  // read.
  for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos; pending_.erase(0, nl + 1))
    lines_.push_back(parseTraceLine(pending_.substr(0, nl)));
  return true;
}

bool TracedChild::readUntil(long long frame) {
  // One read can bring many lines, so lines_ may already run past the requested frame.
  while (lines_.empty() || lines_.back().frame < frame)
    if (!readSome()) return false;
  return true;
}

void TracedChild::kill() {
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Stays false if the child had already exited by itself.
  killed_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  // Keeps the destructor from signalling a reaped pid, which the system may have reused.
  pid_ = -1;
  // Bytes already in the pipe outlive the writer; a final line cut off before its newline stays
  // unparsed in pending_.
  while (readSome()) {
  }
}

}  // namespace otlak::test::autoplay
