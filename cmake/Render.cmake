# The window and the OpenGL ES 3.0 renderer. Optional: when a library is missing the build goes on
# without `otlak play`, and headless runs are unchanged.

find_package(glfw3 3.3 QUIET)
pkg_check_modules(OTLAK_EGL QUIET IMPORTED_TARGET egl)
pkg_check_modules(OTLAK_GLES QUIET IMPORTED_TARGET glesv2)
pkg_check_modules(OTLAK_IMGUI QUIET IMPORTED_TARGET imgui)
find_path(OTLAK_STB_DIR stb_image_write.h PATH_SUFFIXES stb)

set(_otlak_render_missing "")
if(NOT glfw3_FOUND)
  list(APPEND _otlak_render_missing "GLFW 3 (libglfw3-dev)")
endif()
if(NOT OTLAK_EGL_FOUND)
  list(APPEND _otlak_render_missing "EGL (libegl-dev)")
endif()
if(NOT OTLAK_GLES_FOUND)
  list(APPEND _otlak_render_missing "OpenGL ES (libgles-dev)")
endif()
if(NOT OTLAK_IMGUI_FOUND)
  list(APPEND _otlak_render_missing "Dear ImGui (libimgui-dev)")
endif()
if(NOT OTLAK_STB_DIR)
  list(APPEND _otlak_render_missing "stb_image_write (libstb-dev)")
endif()
if(_otlak_render_missing)
  string(REPLACE ";" ", " _otlak_render_missing "${_otlak_render_missing}")
  message(WARNING "otlak: building without the window and renderer; missing ${_otlak_render_missing} (run tools/install-deps)")
  return()
endif()

# Object libraries, like the engine. otlak_render is the renderer and the platform layer, usable
# by any program (benchmarks link it); otlak_render_commands holds `otlak play` and the drawing
# hooks of `otlak run`, which register themselves with the app and so go into `otlak` alone.
set(OTLAK_RENDER_COMMAND_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/PlayCommand.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/render/RunDrawingHooks.cpp)
file(GLOB OTLAK_RENDER_SOURCES CONFIGURE_DEPENDS render/*.cpp platform/*.cpp)
list(REMOVE_ITEM OTLAK_RENDER_SOURCES ${OTLAK_RENDER_COMMAND_SOURCES})
add_library(otlak_render OBJECT ${OTLAK_RENDER_SOURCES})
target_compile_options(otlak_render PRIVATE ${OTLAK_WARNINGS})
target_include_directories(otlak_render SYSTEM PUBLIC ${OTLAK_STB_DIR} ${OTLAK_IMGUI_INCLUDE_DIRS})
target_link_libraries(otlak_render PUBLIC otlak_engine glfw PkgConfig::OTLAK_EGL PkgConfig::OTLAK_GLES
  PkgConfig::OTLAK_IMGUI)
target_compile_definitions(otlak_render PUBLIC OTLAK_HAS_RENDER=1)

add_library(otlak_render_commands OBJECT ${OTLAK_RENDER_COMMAND_SOURCES})
target_compile_options(otlak_render_commands PRIVATE ${OTLAK_WARNINGS})
target_link_libraries(otlak_render_commands PUBLIC otlak_render CLI11::CLI11)
# `otlak` is defined after this file is included: link the commands into it once it exists.
cmake_language(DEFER CALL target_link_libraries otlak PRIVATE otlak_render_commands)
