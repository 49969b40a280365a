# Link-time optimisation of the native build with Clang: Bullet's three amalgamated units, the
# engine, the game and the app optimised as one program, which takes about 5% off the burst frame
# (bench/README.md, 2027-01-04). The arithmetic stays the same (no fast-math, no FMA): only inlining
# and code placement across files change. Clang's bitcode needs the linker and archiver of its own
# LLVM release (Debian's lld-15 and llvm-15 for Clang 15; /usr/bin/ld.lld may be an older one).
#
# OTLAK_LTO: AUTO (the default) is full LTO in a Clang Release build when that linker and archiver
# are there, and a build without LTO, saying why, when they are not; FULL and THIN ask for it in any
# build type and stop configure without them; OFF never. GCC, sanitizer, fuzzing and web builds
# are left as they are.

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
if(OTLAK_SANITIZE OR OTLAK_FUZZ)
  _otlak_no_lto("sanitizer and fuzzing builds are not link-time optimised")
endif()
if(NOT _otlak_lto_asked AND NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()  # AUTO: Release only, so that debugging builds link fast
endif()

# The linker and archiver of the compiler's own LLVM release: beside the compiler (Debian's
# /usr/lib/llvm-N/bin), else under their versioned names.
get_filename_component(_otlak_cxx_real "${CMAKE_CXX_COMPILER}" REALPATH)
get_filename_component(_otlak_llvm_bin "${_otlak_cxx_real}" DIRECTORY)
string(REGEX MATCH "^[0-9]+" _otlak_llvm_major "${CMAKE_CXX_COMPILER_VERSION}")
foreach(_tool lld llvm-ar llvm-ranlib)
  string(TOUPPER "OTLAK_${_tool}" _var)
  string(REPLACE "-" "_" _var "${_var}")
  set(_name ${_tool})
  if(_tool STREQUAL "lld")
    set(_name ld.lld)
  endif()
  find_program(${_var} NAMES ${_name} PATHS "${_otlak_llvm_bin}" NO_DEFAULT_PATH)
  find_program(${_var} NAMES ${_name}-${_otlak_llvm_major})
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
