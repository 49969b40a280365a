#pragma once
// The subcommands of the `otlak` executable, listed in app/main.cpp. Each adds itself to `root`
// and, when it runs, sets `exitCode`. A new command is one more file and one more line there.

#include <CLI/CLI.hpp>

#include "app/RunDrawing.h"

namespace otlak::app {

void addRunCommand(CLI::App& root, int& exitCode, const RunDrawing& drawing);
void addAutoplayCommand(CLI::App& root, int& exitCode, const RunDrawing& drawing);
void addBenchCommand(CLI::App& root, int& exitCode);

// With the window and the renderer (app/desktop/):
void addPlayCommand(CLI::App& root, int& exitCode);
int playInWindow();         // `otlak` with no command: the window with every default
RunDrawing glRunDrawing();  // real screenshots and --capture pictures, drawn offscreen

}  // namespace otlak::app
