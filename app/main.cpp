// The `otlak` executable: `otlak` (or `otlak play`, or `otlak` with only play's options) opens
// the window; `otlak run` plays headless. `otlak help` is `otlak --help`.
// Exit codes: 0 done, 1 the level could not be loaded or the run failed, 2 bad arguments.

#include <cstdio>
#include <string>
#include <vector>

#include "OtlakVersion.h"
#include "app/Commands.h"

int main(int argc, char** argv) {
  using namespace otlak::app;
  std::vector<char*> args(argv, argv + argc);
  const std::string first = argc > 1 ? argv[1] : "";
  static char helpFlag[] = "--help", playCommand[] = "play";
  if (first == "help") {
    args[1] = helpFlag;
  } else if (first == "--version") {
    std::printf("otlak %s\n", OTLAK_VERSION);
    return 0;
  }
#if OTLAK_HAS_RENDER
  if (argc == 1) return playInWindow();
  // Options without a command are play's.
  if (first.size() > 1 && first[0] == '-' && first != "-h" && first != "--help" &&
      first != "--help-all")
    args.insert(args.begin() + 1, playCommand);
  const RunDrawing drawing = glRunDrawing();
#else
  if (argc == 1) {
    std::fprintf(stderr,
                 "otlak: this build has no window; try `otlak run --level boot --frames 60`\n");
    return 1;
  }
  const RunDrawing drawing;  // no renderer: no pictures
#endif
  CLI::App root{"Otlak, a farming game", "otlak"};
  root.require_subcommand(1);
  root.set_version_flag("--version", "otlak " OTLAK_VERSION, "Print the version and exit");
  int exitCode = 0;
  // The commands, in the order the usage lists them.
  addAutoplayCommand(root, exitCode, drawing);
  addBenchCommand(root, exitCode);
  addRunCommand(root, exitCode, drawing);
#if OTLAK_HAS_RENDER
  addPlayCommand(root, exitCode);
  // After the commands, which would inherit it.
  root.footer(
      "With no command, or with only options, otlak plays in a window: `otlak --size 720x1280` is "
      "`otlak play --size 720x1280`. `otlak help` is `otlak --help`.");
#endif
  std::string usage = "otlak <command> [options]; commands:";
  for (const CLI::App* sub : root.get_subcommands({})) usage += " " + sub->get_name();
  const std::string command = args[1];
  if (command.empty() || command[0] != '-') {
    bool known = false;
    for (const CLI::App* sub : root.get_subcommands({}))
      known = known || sub->get_name() == command;
    if (!known) {
      std::fprintf(stderr, "otlak: unknown command \"%s\"\nusage: %s\n", command.c_str(),
                   usage.c_str());
      return 2;
    }
  }
  try {
    root.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", root.help().c_str());
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("otlak %s\n", OTLAK_VERSION);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::printf("%s", root.help("", CLI::AppFormatMode::All).c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    const CLI::App* failed = nullptr;
    for (const CLI::App* sub : root.get_subcommands({}))
      if (sub->parsed()) failed = sub;
    std::fprintf(stderr, "otlak: %s\n", e.what());
    if (failed)
      std::fprintf(stderr, "%s", failed->help().c_str());
    else
      std::fprintf(stderr, "usage: %s\n", usage.c_str());
    return 2;
  }
  return exitCode;
}
