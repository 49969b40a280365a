# The web build's libraries, compiled with Emscripten from Debian's source packages (fetched once
# by tools/fetch-sources; tools/build/web-deps prepares them in the build folder at configure time,
# without the network) under the names the desktop build gets from find_package, so the engine's
# target_link_libraries line is the same on both.

include(cmake/Bullet.cmake)  # OTLAK_DEPS_DIR, otlak_need_source, otlak_add_bullet
foreach(_package bullet imgui sqlite3)
  otlak_need_source(${_package})
endforeach()
set(OTLAK_WEB_DEPS_DIR "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Where tools/build/web-deps puts the web build's sources")
execute_process(COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-deps" "${OTLAK_WEB_DEPS_DIR}" "${OTLAK_DEPS_DIR}"
  RESULT_VARIABLE _otlak_web_deps_rc)
if(NOT _otlak_web_deps_rc EQUAL 0)
  message(FATAL_ERROR "otlak: tools/build/web-deps could not prepare the web build's sources (see above)")
endif()
set(_deps "${OTLAK_WEB_DEPS_DIR}")

# C++ exceptions unwind to the engine's error boundary on the web too (compile and link), with
# wasm's own exception instructions: Emscripten's JavaScript-based ones sent every call inside a
# try (each guarded component callback) through a JavaScript trampoline, a quarter of the burst
# frame's time. Browsers from Chrome 95, Firefox 100, Safari 15.2 and Node 17 run them.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Wasm instructions for what Clang 14 otherwise emulates: float-to-int conversions without the
# range checks around each one (nontrapping-fptoint), memcpy and memset as single instructions
# (bulk-memory), sign extension of small integers (sign-ext). All run in Chrome 75, Firefox 79,
# Safari 15 and Node 16, inside the floor above; a few percent off the burst frame.
set(OTLAK_WEB_FEATURES -mnontrapping-fptoint -mbulk-memory -msign-ext)
add_compile_options(${OTLAK_WEB_FEATURES})
add_link_options(${OTLAK_WEB_FEATURES})

# Bullet's SSE paths as wasm SIMD (cmake/Bullet.cmake): Chrome 91, Firefox 89, Safari 16.4 and
# Node 16.4 run it, so with the exceptions above the page needs Chrome 95, Firefox 100 or Safari
# 16.4. OFF builds Bullet's scalar path, which Safari 15.2 to 16.3 can run too.
option(OTLAK_WEB_SIMD "Compile Bullet's SSE paths as wasm SIMD (needs Safari 16.4; OFF: scalar, Safari 15.2)" ON)

# Header-only: glm, nlohmann-json, stb (links to their own folders in /usr/include, nothing else).
add_library(otlak_web_headers INTERFACE)
target_include_directories(otlak_web_headers SYSTEM INTERFACE "${_deps}/include")
add_library(glm::glm ALIAS otlak_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS otlak_web_headers)

# The web build is single-threaded: Threads::Threads links nothing.
add_library(otlak_web_threads INTERFACE)
add_library(Threads::Threads ALIAS otlak_web_threads)

# SQLite: single-threaded, exclusive locking by default so WAL keeps its index in the heap
# (Emscripten's file system has no shared memory between connections, and there is only one).
add_library(otlak_web_sqlite STATIC "${_deps}/sqlite3/sqlite3.c")
target_include_directories(otlak_web_sqlite SYSTEM PUBLIC "${_deps}/sqlite3")
target_compile_definitions(otlak_web_sqlite PRIVATE
  SQLITE_THREADSAFE=0 SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
# -Os: a few settings rows need no speed, and it halves the longest compile of the web build.
target_compile_options(otlak_web_sqlite PRIVATE -w -Os)
add_library(SQLite::SQLite3 ALIAS otlak_web_sqlite)

# Bullet: the same static build as the desktop's.
otlak_add_bullet("${_deps}/src/bullet/src")

# Dear ImGui core (its own stb copies), include paths as Debian's libimgui-dev gives them.
set(_imgui "${_deps}/src/imgui")
add_library(otlak_web_imgui STATIC
  "${_imgui}/imgui.cpp" "${_imgui}/imgui_draw.cpp" "${_imgui}/imgui_tables.cpp" "${_imgui}/imgui_widgets.cpp"
  "${_imgui}/misc/cpp/imgui_stdlib.cpp")
target_include_directories(otlak_web_imgui SYSTEM PUBLIC "${_imgui}" "${_imgui}/misc/cpp")
target_compile_options(otlak_web_imgui PRIVATE -w)
add_library(PkgConfig::OTLAK_IMGUI ALIAS otlak_web_imgui)
