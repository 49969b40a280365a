// Settings across processes: a second process reads what the first wrote, and a process killed
// mid-stream leaves a readable file. The writer is this test binary re-executed with
// OTLAK_SETTINGS_CHILD set, running only SqliteSettingsChild.Run.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Concat.h"
#include "engine/core/Log.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "support/TestSupport.h"
#include "tests/engine/settings/SettingsTestSupport.h"

extern char** environ;

namespace otlak {
namespace {

using test::TempDir;
using test::settings::RawDb;

constexpr int kStreamKeys = 30;

std::string streamKey(int i) { return otlak::concat("k", std::to_string(i)); }

// Child side. Modes: "roundtrip" reads the parent's entry and answers; "stream" commits an
// ever-growing counter into every stream key and reports each completed commit on the pipe.
TEST(SqliteSettingsChild, Run) {
  const char* mode = std::getenv("OTLAK_SETTINGS_CHILD");
  if (!mode)
    GTEST_SKIP() << "runs only inside a child process started by the settings process tests";
  const std::filesystem::path file = std::getenv("OTLAK_SETTINGS_CHILD_FILE");
  const int fd = std::atoi(std::getenv("OTLAK_SETTINGS_CHILD_FD"));
  Log log;
  log.setEcho(false);
  auto store = SqliteSettingsStore::open(file, log);
  ASSERT_TRUE(store->persistent());

  if (std::string(mode) == "roundtrip") {
    store->setInt("seenFromParent", store->getInt("fromParent", -1) + 1);
    store->setFloat("childFloat", 2.5f);
    return;  // the store commits as it goes out of scope, then the process exits normally
  }
  for (int i = store->getInt(streamKey(0), 0) + 1; i < 100'000'000; ++i) {
    for (int k = 0; k < kStreamKeys; ++k) store->setInt(streamKey(k), i);
    store->commit();
    const std::string line = std::to_string(i) + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(3);
  }
}

struct Child {
  pid_t pid = -1;
  int readFd = -1;
};

Child startChild(const std::string& mode, const std::filesystem::path& file) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Everything the child needs is built before fork: only exec-safe calls after it.
  std::vector<std::string> env = {"OTLAK_SETTINGS_CHILD=" + mode,
                                  "OTLAK_SETTINGS_CHILD_FILE=" + file.string(),
                                  "OTLAK_SETTINGS_CHILD_FD=" + std::to_string(fds[1])};
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("OTLAK_SETTINGS_CHILD", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=SqliteSettingsChild.Run";
  char* argv[] = {self.data(), filter.data(), nullptr};
  const int devnull = ::open("/dev/null", O_WRONLY);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    dup2(devnull, STDOUT_FILENO);
    execve(self.c_str(), argv, envp.data());
    _exit(127);
  }
  close(fds[1]);
  close(devnull);
  return Child{pid, fds[0]};
}

int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Reads counter lines into `last` until `enough` have come or the pipe closes.
void readReports(int fd, int enough, int& last) {
  int count = 0;
  std::string pending;
  char buf[4096];
  while (count < enough) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      last = std::stoi(pending.substr(0, nl));
      ++count;
    }
  }
}

TEST(SqliteSettingsProcess, AnotherProcessReadsWhatOneWrote) {
  TempDir dir;
  const auto file = dir / "settings.db";
  Log log;
  log.setEcho(false);
  SqliteSettingsStore::open(file, log)->setInt("fromParent", 41);

  const Child child = startChild("roundtrip", file);
  close(child.readFd);
  const int status = waitExit(child.pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  auto store = SqliteSettingsStore::open(file, log);
  EXPECT_EQ(store->getInt("seenFromParent", 0), 42);
  EXPECT_EQ(store->getFloat("childFloat", 0.f), 2.5f);
  EXPECT_EQ(log.errorCount(), 0u);
}

TEST(SqliteSettingsProcess, AKilledWriterLeavesItsLastCommitAndNothingTorn) {
  TempDir dir;
  const auto file = dir / "settings.db";
  int lastValue = 0;
  // Kill at a few different points of the stream; each child goes on from what the last left.
  for (int reportsBeforeKill : {20, 150, 400}) {
    const Child child = startChild("stream", file);
    int lastReported = lastValue;
    readReports(child.readFd, reportsBeforeKill, lastReported);
    kill(child.pid, SIGKILL);
    const int status = waitExit(child.pid);
    readReports(child.readFd, 1 << 30, lastReported);  // what came before the kill landed
    close(child.readFd);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(lastReported, lastValue + reportsBeforeKill) << "the child stopped early";

    EXPECT_EQ(RawDb(file).text("PRAGMA integrity_check"), "ok");
    Log log;
    log.setEcho(false);
    auto store = SqliteSettingsStore::open(file, log);
    EXPECT_EQ(log.errorCount(), 0u) << ::testing::PrintToString(log.errors());
    lastValue = store->getInt(streamKey(0), 0);
    EXPECT_GE(lastValue, lastReported);
    for (int k = 1; k < kStreamKeys; ++k)
      ASSERT_EQ(store->getInt(streamKey(k), -1), lastValue) << "torn commit";
  }
}

}  // namespace
}  // namespace otlak
