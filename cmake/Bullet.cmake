# Bullet is compiled with the project from Debian's source package (tools/fetch-sources), as three
# static amalgamated sources, on the desktop and on the web alike. Debian's shared libbullet runs
# the scalar fallbacks of Bullet's solver and vector maths on Linux, because Bullet switches its
# SSE paths on only for Windows and macOS; compiled here they are on for every x86-64 build, which
# takes about a tenth off a physics-heavy frame (see bench/README.md). SSE2 is the x86-64 baseline,
# so the binary runs on any x86-64 machine. The web build runs them as wasm SIMD (OTLAK_WEB_SIMD).
#
# Defines PkgConfig::BULLET, the name the engine links against, also when OTLAK_SYSTEM_BULLET picks
# Debian's shared library instead.

# Where tools/fetch-sources put the source packages (deps/src/PACKAGE/); configuring only reads it.
set(OTLAK_DEPS_DIR "${CMAKE_CURRENT_SOURCE_DIR}/deps" CACHE PATH "The source packages tools/fetch-sources fetched")

# Stops configuring, in one line naming the command to run, when a source package is missing.
function(otlak_need_source package)
  if(NOT EXISTS "${OTLAK_DEPS_DIR}/src/${package}/.fetched")
    message(FATAL_ERROR " otlak: no ${package} source package in ${OTLAK_DEPS_DIR}/src; run tools/fetch-sources (tools/install-deps runs it)")
  endif()
endfunction()

# The Bullet release the build and its tuning are made for (Debian 12's and 13's); a source package
# of another release stops configure instead of giving a physics build nobody tested.
set(OTLAK_BULLET_UPSTREAM_VERSION 3.24)

# The static library from the unpacked source tree SRC (the folder holding btBulletDynamicsAll.cpp),
# whose ../.fetched names the Debian version (tools/build/deps-source).
function(otlak_add_bullet src)
  file(STRINGS "${src}/../.fetched" _fetched LIMIT_COUNT 1)
  if(NOT _fetched MATCHES "^bullet (([0-9.]+)[^ ]*)$")
    message(FATAL_ERROR "otlak: ${src}/../.fetched does not name a Bullet version; remove ${src}/.. and configure again")
  endif()
  if(NOT CMAKE_MATCH_2 VERSION_EQUAL OTLAK_BULLET_UPSTREAM_VERSION)
    message(FATAL_ERROR "otlak: Bullet's source package is version ${CMAKE_MATCH_1}, but this build is made for "
      "Bullet ${OTLAK_BULLET_UPSTREAM_VERSION} (Debian 12 and 13). Point apt at such a release, or configure "
      "with -DOTLAK_SYSTEM_BULLET=ON to link the system's shared libbullet.")
  endif()
  message(STATUS "otlak: Bullet: compiled from Debian's source package bullet ${CMAKE_MATCH_1}")
  add_library(otlak_bullet STATIC
    "${src}/btLinearMathAll.cpp" "${src}/btBulletCollisionAll.cpp" "${src}/btBulletDynamicsAll.cpp")
  target_include_directories(otlak_bullet SYSTEM PUBLIC "${src}")
  # Already three amalgamated files; merging them again would clash on their file-local helpers.
  set_target_properties(otlak_bullet PROPERTIES UNITY_BUILD OFF)
  # Bullet's built-in profiler costs a timer call per phase per step and nothing reads it.
  target_compile_definitions(otlak_bullet PUBLIC BT_NO_PROFILE=1)
  # Single precision, as Debian's libbullet-dev; errno is never read, so sqrt and friends inline.
  target_compile_options(otlak_bullet PRIVATE -w -fno-math-errno)
  # Bullet is not ours to check, and instrumenting its amalgamated sources at -O3 was most of the
  # sanitizer build's time; our code's accesses to its memory are still checked.
  if(OTLAK_SANITIZE)
    target_compile_options(otlak_bullet PRIVATE -fno-sanitize=all)
  endif()
  # -O3 in every build type, as tests step a lot of physics. The web build takes its build type's
  # level, -O3 in the Release build it ships: Bullet at -O2 measured no faster there and -Os a
  # quarter slower for 19 kB less download (bench/README.md, 2027-01-04 sixth sitting).
  if(NOT EMSCRIPTEN)
    target_compile_options(otlak_bullet PRIVATE -O3)
  endif()
  set(_sse OFF)
  if(NOT EMSCRIPTEN AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(_sse ON)
  elseif(EMSCRIPTEN AND OTLAK_WEB_SIMD)
    # The same SSE paths on the web: Emscripten turns SSE intrinsics into wasm SIMD (-msimd128),
    # about an eighth off the burst frame in the wasm. Clang 14's SLP vectorizer does not finish on
    # these sources (minutes instead of 16 s); the intrinsics need no vectorizer.
    target_compile_options(otlak_bullet PUBLIC -msimd128 -msse2)
    target_compile_options(otlak_bullet PRIVATE -fno-slp-vectorize)
    target_link_options(otlak_bullet PUBLIC -msimd128)
    set(_sse ON)
  endif()
  if(_sse)
    # What btScalar.h does on macOS, for every user of Bullet's headers (the layouts must agree):
    # SSE vectors in the API, with the intrinsics declared before btScalar.h uses them.
    target_compile_definitions(otlak_bullet PUBLIC BT_USE_SSE BT_USE_SIMD_VECTOR3 BT_USE_SSE_IN_API)
    target_compile_options(otlak_bullet PUBLIC "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include emmintrin.h>")
  endif()
  add_library(PkgConfig::BULLET ALIAS otlak_bullet)
endfunction()

if(EMSCRIPTEN)
  return()  # cmake/WebDeps.cmake fetches the source and calls otlak_add_bullet
endif()

option(OTLAK_SYSTEM_BULLET "Link Debian's shared libbullet (scalar solver) instead of compiling Bullet's source package" OFF)
if(NOT OTLAK_SYSTEM_BULLET)
  otlak_need_source(bullet)
  otlak_add_bullet("${OTLAK_DEPS_DIR}/src/bullet/src")
  return()
endif()
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
message(STATUS "otlak: Bullet: the system's shared libbullet ${BULLET_VERSION} (OTLAK_SYSTEM_BULLET=ON)")
