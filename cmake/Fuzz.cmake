# libFuzzer targets (OTLAK_FUZZ=ON, clang): fuzz_level, fuzz_animator, fuzz_timeline, fuzz_settings,
# fuzz_clips, each the engine and game with one entry point, under AddressSanitizer + UBSan. Run by tools/fuzz.
# The targets' code is compiled once; each program adds only its entry point.
add_library(otlak_fuzz_targets OBJECT tests/fuzz/FuzzTargets.cpp)
target_include_directories(otlak_fuzz_targets PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(otlak_fuzz_targets PRIVATE otlak_game otlak_engine)
foreach(target level animator timeline settings clips)
  add_executable(fuzz_${target} tests/fuzz/FuzzMain.cpp $<TARGET_OBJECTS:otlak_fuzz_targets>)
  target_include_directories(fuzz_${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(fuzz_${target} PRIVATE OTLAK_FUZZ_TARGET="${target}")
  target_link_libraries(fuzz_${target} PRIVATE otlak_game otlak_engine)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()
