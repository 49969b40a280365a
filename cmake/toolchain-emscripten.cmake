# Cross-compiling to WebAssembly with Debian's `emscripten` package:
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-emscripten.cmake
# (tools/serve-web does this). The web target itself is in cmake/Web.cmake.

set(OTLAK_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Emscripten's folder (Debian: /usr/share/emscripten)")
if(NOT EXISTS "${OTLAK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "otlak: Emscripten not found in ${OTLAK_EMSCRIPTEN_ROOT}; run tools/install-deps (Debian package `emscripten`)")
endif()
set(EMSCRIPTEN_ROOT_PATH "${OTLAK_EMSCRIPTEN_ROOT}")
include("${OTLAK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# Debian's emcc runs its JavaScript tools with the system node, which finds their modules (acorn,
# terser) only through NODE_PATH. The launcher sets it for every compile and link, so a plain
# `cmake --build` works from any shell.
set(OTLAK_NODE_PATH "/usr/share/nodejs" CACHE PATH "NODE_PATH for Emscripten's JavaScript tools")
set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${OTLAK_NODE_PATH}" CACHE STRING "")
set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${OTLAK_NODE_PATH}" CACHE STRING "")
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${OTLAK_NODE_PATH}" CACHE STRING "")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${OTLAK_NODE_PATH}" CACHE STRING "")
set(ENV{NODE_PATH} "${OTLAK_NODE_PATH}")
