#pragma once
// What each fuzz target does with one input, shared by the libFuzzer binaries
// (tests/fuzz/*Fuzz.cpp) and the normal suite, which replays every file in
// tests/fuzz/regressions/<target>/.
//
// Each returns normally for any input; bad input must end in an error naming the file and the JSON
// pointer. Anything else — a crash, a sanitizer report, an error that names no file — aborts.
//
// The level input is a level file, optionally followed by template files that replace (or add to)
// the assets' ones for this input, each after a line of its own:
//   #template NAME

#include <cstddef>
#include <cstdint>
#include <string>

namespace otlak::fuzz {

void level(const std::uint8_t* data, std::size_t size);
void animator(const std::uint8_t* data, std::size_t size);
void timeline(const std::uint8_t* data, std::size_t size);
void settings(const std::uint8_t* data, std::size_t size);
void clips(const std::uint8_t* data, std::size_t size);  // a clips file, every clip synthesised

// The target by name ("level", "animator", "timeline", "settings", "clips"); null when unknown.
using Target = void (*)(const std::uint8_t*, std::size_t);
Target byName(const std::string& name);

}  // namespace otlak::fuzz
