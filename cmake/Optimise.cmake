# Compiler-level optimisation of the native build with Clang, keeping the arithmetic exactly as it
# is (no fast-math, no FMA): link-time optimisation (OTLAK_LTO, on in a Clang Release build) and
# profile-guided optimisation (OTLAK_PGO_GENERATE, OTLAK_PGO_PROFILE, opt-in). Only inlining, code
# placement and such change; the figures are in bench/README.md (2027-01-04). GCC, sanitizer,
# fuzzing and web builds are left as they are.

# A tool of the C++ compiler's own LLVM release, into VAR: beside the compiler (Debian's
# /usr/lib/llvm-N/bin), else under its versioned name (/usr/bin/ld.lld can be another release's).
function(otlak_find_llvm_tool var name)
  get_filename_component(_real "${CMAKE_CXX_COMPILER}" REALPATH)
  get_filename_component(_bin "${_real}" DIRECTORY)
  string(REGEX MATCH "^[0-9]+" _major "${CMAKE_CXX_COMPILER_VERSION}")
  find_program(${var} NAMES ${name} PATHS "${_bin}" NO_DEFAULT_PATH)
  find_program(${var} NAMES ${name}-${_major})
endfunction()

# Profile-guided optimisation, opt-in, for Clang: a build with OTLAK_PGO_GENERATE=ON is instrumented
# and its target otlak_pgo_profile runs the training (the burst benchmark and 3000 frames of level 1,
# so that the game is not tuned to the benchmark alone) into otlak.profdata in that build folder;
# a build with OTLAK_PGO_PROFILE=that file is optimised with it (about 3% off the burst frame on top
# of LTO, bench/README.md). The training build should match the build that uses it (compiler, build
# type, OTLAK_LTO), as the test command's do: the profile is matched to the code function by function
# as instrumented. Functions the training never ran are optimised for size.
option(OTLAK_PGO_GENERATE "Instrument for profile-guided optimisation (Clang; target otlak_pgo_profile)" OFF)
set(OTLAK_PGO_PROFILE "" CACHE FILEPATH "Optimise with this profile (Clang; made by otlak_pgo_profile)")
if(OTLAK_PGO_GENERATE OR OTLAK_PGO_PROFILE)
  if(OTLAK_PGO_GENERATE AND OTLAK_PGO_PROFILE)
    message(FATAL_ERROR "otlak: OTLAK_PGO_GENERATE and OTLAK_PGO_PROFILE are for two builds: the training build and the one optimised with its profile")
  endif()
  if(EMSCRIPTEN OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR OTLAK_SANITIZE OR OTLAK_FUZZ)
    message(FATAL_ERROR "otlak: profile-guided optimisation is for the native build with Clang, without sanitizers")
  endif()
  # A file-local function is named in the profile by its file; by the file's name alone, not its
  # path, as Bullet's sources are unpacked inside each build folder (no two of ours share a name).
  foreach(_lang C CXX)
    add_compile_options("$<$<COMPILE_LANG_AND_ID:${_lang},Clang>:SHELL:-mllvm -static-func-full-module-prefix=false>")
  endforeach()
  if(OTLAK_PGO_GENERATE)
    add_compile_options("$<$<COMPILE_LANG_AND_ID:C,Clang>:-fprofile-generate>"
      "$<$<COMPILE_LANG_AND_ID:CXX,Clang>:-fprofile-generate>")
    add_link_options(-fprofile-generate)
    message(STATUS "otlak: profile-guided optimisation: instrumented; `cmake --build ${CMAKE_BINARY_DIR} --target otlak_pgo_profile` trains")
  else()
    get_filename_component(_otlak_profile "${OTLAK_PGO_PROFILE}" ABSOLUTE)
    if(NOT EXISTS "${_otlak_profile}")
      message(FATAL_ERROR "otlak: OTLAK_PGO_PROFILE: ${_otlak_profile} does not exist; build the target otlak_pgo_profile of a build configured with -DOTLAK_PGO_GENERATE=ON to make it")
    endif()
    # A new profile reconfigures and, through the checksum on every command line, recompiles all:
    # an object optimised with another profile would be kept otherwise.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_otlak_profile}")
    file(MD5 "${_otlak_profile}" _otlak_profile_md5)
    # Out of date: functions whose code changed since the training, and inline functions that the
    # units compile differently; both are just left without profile.
    foreach(_lang C CXX)
      add_compile_options("$<$<COMPILE_LANG_AND_ID:${_lang},Clang>:-fprofile-use=${_otlak_profile}>"
        "$<$<COMPILE_LANG_AND_ID:${_lang},Clang>:-Wno-profile-instr-out-of-date>"
        "$<$<COMPILE_LANG_AND_ID:${_lang},Clang>:-Wno-profile-instr-unprofiled>")
    endforeach()
    add_compile_definitions(OTLAK_PGO_PROFILE_MD5=${_otlak_profile_md5})
    message(STATUS "otlak: profile-guided optimisation: with ${_otlak_profile}")
  endif()
endif()

# The training of an instrumented build (OTLAK_PGO_GENERATE): target otlak_pgo_profile runs the
# program EXE on the burst benchmark and 3000 frames of level 1, each from an empty data folder, and
# merges what they counted into otlak.profdata beside it. The runs are deterministic, so the same
# code gives the same profile and the file is left as it is.
function(otlak_pgo_training exe)
  if(NOT OTLAK_PGO_GENERATE)
    return()
  endif()
  otlak_find_llvm_tool(OTLAK_LLVM_PROFDATA llvm-profdata)
  if(NOT OTLAK_LLVM_PROFDATA)
    string(REGEX MATCH "^[0-9]+" _major "${CMAKE_CXX_COMPILER_VERSION}")
    message(FATAL_ERROR "otlak: OTLAK_PGO_GENERATE: llvm-profdata-${_major} is not installed (Debian: llvm-${_major}, as tools/install-deps installs)")
  endif()
  set(_dir "${CMAKE_BINARY_DIR}/pgo-training")
  set(_env ${CMAKE_COMMAND} -E env)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/otlak.profdata"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${_dir}"
    COMMAND ${_env} "LLVM_PROFILE_FILE=${_dir}/burst.profraw" "$<TARGET_FILE:${exe}>" bench burst
    COMMAND ${_env} "LLVM_PROFILE_FILE=${_dir}/level1.profraw" "$<TARGET_FILE:${exe}>"
      run --level level1 --frames 3000 --quiet --data-dir "${_dir}/data"
    COMMAND "${OTLAK_LLVM_PROFDATA}" merge -o "${_dir}/otlak.profdata" "${_dir}/burst.profraw" "${_dir}/level1.profraw"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_dir}/otlak.profdata" "${CMAKE_BINARY_DIR}/otlak.profdata"
    DEPENDS ${exe}
    COMMENT "Training the instrumented ${exe} (burst benchmark, level 1) for otlak.profdata"
    VERBATIM)
  add_custom_target(otlak_pgo_profile DEPENDS "${CMAKE_BINARY_DIR}/otlak.profdata")
endfunction()

# Link-time optimisation: Bullet's three amalgamated units, the engine, the game and the app
# optimised as one program, about 4% off the burst frame. Clang's bitcode needs the linker and
# archiver of its own LLVM release (Debian's lld-15 and llvm-15 for Clang 15).
# OTLAK_LTO: AUTO (the default) is full LTO in a Clang Release build when that linker and archiver
# are there, and a build without LTO, saying why, when they are not; FULL and THIN ask for it in any
# build type and stop configure without them; OFF never.
set(OTLAK_LTO AUTO CACHE STRING "Link-time optimisation with Clang: AUTO, FULL, THIN or OFF")
set_property(CACHE OTLAK_LTO PROPERTY STRINGS AUTO FULL THIN OFF)
string(TOUPPER "${OTLAK_LTO}" _otlak_lto)
if(NOT _otlak_lto MATCHES "^(AUTO|FULL|THIN|OFF)$")
  message(FATAL_ERROR "otlak: OTLAK_LTO is '${OTLAK_LTO}'; it takes AUTO, FULL, THIN or OFF")
endif()

if(EMSCRIPTEN OR _otlak_lto STREQUAL "OFF")
  return()
endif()
set(_otlak_lto_asked NO)
if(_otlak_lto MATCHES "^(FULL|THIN)$")
  set(_otlak_lto_asked YES)
endif()

# Why this build has no LTO: an error when it was asked for, a note when AUTO would have used it.
macro(_otlak_no_lto why)
  if(_otlak_lto_asked)
    message(FATAL_ERROR "otlak: OTLAK_LTO=${OTLAK_LTO} but ${why}")
  endif()
  message(STATUS "otlak: link-time optimisation: off (${why})")
  return()
endmacro()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(_otlak_lto_asked)
    _otlak_no_lto("the C++ compiler is ${CMAKE_CXX_COMPILER_ID}, not Clang")
  endif()
  return()  # GCC builds stay as they are
endif()
if(NOT _otlak_lto_asked AND NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()  # AUTO: Release only, so that debugging builds link fast
endif()
if(OTLAK_SANITIZE OR OTLAK_FUZZ)
  _otlak_no_lto("sanitizer and fuzzing builds are not link-time optimised")
endif()

string(REGEX MATCH "^[0-9]+" _otlak_llvm_major "${CMAKE_CXX_COMPILER_VERSION}")
foreach(_tool OTLAK_LLD:ld.lld OTLAK_LLVM_AR:llvm-ar OTLAK_LLVM_RANLIB:llvm-ranlib)
  string(REPLACE ":" ";" _tool "${_tool}")
  list(GET _tool 0 _var)
  list(GET _tool 1 _name)
  otlak_find_llvm_tool(${_var} ${_name})
  if(NOT ${_var})
    _otlak_no_lto("${_name}-${_otlak_llvm_major} is not installed (Debian: apt-get install lld-${_otlak_llvm_major} llvm-${_otlak_llvm_major}, as tools/install-deps does)")
  endif()
endforeach()

string(TOLOWER "${_otlak_lto}" _otlak_lto_kind)
if(_otlak_lto_kind STREQUAL "auto")
  set(_otlak_lto_kind full)  # ThinLTO measured slower and builds no faster here (bench/README.md)
endif()
add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,Clang>:-flto=${_otlak_lto_kind}>"
  "$<$<COMPILE_LANG_AND_ID:C,Clang>:-flto=${_otlak_lto_kind}>")
add_link_options(-fuse-ld=lld "--ld-path=${OTLAK_LLD}" -flto=${_otlak_lto_kind})
# Static libraries of bitcode need LLVM's archiver for their symbol index.
set(CMAKE_AR "${OTLAK_LLVM_AR}")
set(CMAKE_RANLIB "${OTLAK_LLVM_RANLIB}")
message(STATUS "otlak: link-time optimisation: ${_otlak_lto_kind} (${OTLAK_LLD})")
