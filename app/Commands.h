#pragma once
// Subcommands of the `otlak` executable register themselves, so a new command is one new file:
//
//   OTLAK_APP_COMMAND(setupRun) {
//     CLI::App* cmd = root.add_subcommand("run", "...");
//     cmd->callback([&exitCode] { exitCode = ...; });
//   }

#include <CLI/CLI.hpp>

namespace otlak::app {

using CommandSetup = void (*)(CLI::App& root, int& exitCode);
bool addCommand(CommandSetup setup);
// The command run when `otlak` gets no subcommand (the window, when this build has one).
bool setDefaultCommand(int (*run)(int argc, char** argv));

}  // namespace otlak::app

#define OTLAK_APP_COMMAND(fn)                                                                \
  static void fn(CLI::App& root, int& exitCode);                                             \
  [[maybe_unused]] static const bool fn##Added = ::otlak::app::addCommand(&fn);              \
  static void fn([[maybe_unused]] CLI::App& root, [[maybe_unused]] int& exitCode)
