// The `otlak` executable: `otlak` (or `otlak play`) opens the window; `otlak run` plays headless.
// Exit codes: 0 done, 1 the level could not be loaded or the run failed, 2 bad arguments.

#include <cstdio>
#include <string>

#include "app/Commands.h"

int main(int argc, char** argv) {
  using namespace otlak::app;
#if OTLAK_HAS_RENDER
  if (argc == 1) return playInWindow();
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
  int exitCode = 0;
  // The commands, in the order the usage lists them.
  addAutoplayCommand(root, exitCode, drawing);
  addBenchCommand(root, exitCode);
  addRunCommand(root, exitCode, drawing);
#if OTLAK_HAS_RENDER
  addPlayCommand(root, exitCode);
#endif
  std::string usage = "otlak <command> [options]; commands:";
  for (const CLI::App* sub : root.get_subcommands({})) usage += " " + sub->get_name();
  const std::string first = argv[1];
  if (first.empty() || first[0] != '-') {
    bool known = false;
    for (const CLI::App* sub : root.get_subcommands({})) known = known || sub->get_name() == first;
    if (!known) {
      std::fprintf(stderr, "otlak: unknown command \"%s\"\nusage: %s\n", first.c_str(),
                   usage.c_str());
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
    if (failed)
      std::fprintf(stderr, "%s", failed->help().c_str());
    else
      std::fprintf(stderr, "usage: %s\n", usage.c_str());
    return 2;
  }
  return exitCode;
}
