// The `otlak` executable: `otlak` (or `otlak play`) opens the window; `otlak run` plays headless.
// Exit codes: 0 done, 1 the level could not be loaded or the run failed, 2 bad arguments.

#include <cstdio>
#include <string>
#include <vector>

#include "app/Commands.h"

namespace otlak::app {

namespace {
std::vector<CommandSetup>& commands() {
  static std::vector<CommandSetup> list;
  return list;
}
int (*gDefaultCommand)(int, char**) = nullptr;
}  // namespace

bool addCommand(CommandSetup setup) {
  commands().push_back(setup);
  return true;
}

bool setDefaultCommand(int (*run)(int, char**)) {
  gDefaultCommand = run;
  return true;
}

}  // namespace otlak::app

int main(int argc, char** argv) {
  using namespace otlak::app;
  if (argc == 1) {
    if (gDefaultCommand) return gDefaultCommand(argc, argv);
    std::fprintf(stderr, "otlak: this build has no window; try `otlak run --level boot --frames 60`\n");
    return 1;
  }
  CLI::App root{"Otlak, a farming game", "otlak"};
  root.require_subcommand(1);
  int exitCode = 0;
  for (CommandSetup setup : commands()) setup(root, exitCode);
  std::string usage = "otlak <command> [options]; commands:";
  for (const CLI::App* sub : root.get_subcommands({})) usage += " " + sub->get_name();
  const std::string first = argv[1];
  if (first.empty() || first[0] != '-') {
    bool known = false;
    for (const CLI::App* sub : root.get_subcommands({})) known = known || sub->get_name() == first;
    if (!known) {
      std::fprintf(stderr, "otlak: unknown command \"%s\"\nusage: %s\n", first.c_str(), usage.c_str());
      return 2;
    }
  }
  try {
    root.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", root.help().c_str());
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::printf("%s", root.help("", CLI::AppFormatMode::All).c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    const CLI::App* failed = nullptr;
    for (const CLI::App* sub : root.get_subcommands({}))
      if (sub->parsed()) failed = sub;
    std::fprintf(stderr, "otlak: %s\n", e.what());
    if (failed) std::fprintf(stderr, "%s", failed->help().c_str());
    else std::fprintf(stderr, "usage: %s\n", usage.c_str());
    return 2;
  }
  return exitCode;
}
