# The window and the OpenGL ES 3.0 renderer. Optional: when a library is missing the build goes on
# without `otlak play`, and headless runs are unchanged.

find_package(glfw3 3.3 QUIET)
pkg_check_modules(OTLAK_EGL QUIET IMPORTED_TARGET egl)
pkg_check_modules(OTLAK_GLES QUIET IMPORTED_TARGET glesv2)
pkg_check_modules(OTLAK_IMGUI QUIET IMPORTED_TARGET imgui)
pkg_check_modules(OTLAK_OPENAL QUIET IMPORTED_TARGET openal)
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
if(NOT OTLAK_OPENAL_FOUND)
  list(APPEND _otlak_render_missing "OpenAL Soft (libopenal-dev)")
endif()
if(NOT OTLAK_STB_DIR)
  list(APPEND _otlak_render_missing "stb_image_write (libstb-dev)")
endif()
if(_otlak_render_missing)
  string(REPLACE ";" ", " _otlak_render_missing "${_otlak_render_missing}")
  message(WARNING "otlak: building without the window and renderer; missing ${_otlak_render_missing} (run tools/install-deps)")
  return()
endif()

# The renderer draws a scene into a framebuffer; the platform
# is the window, the offscreen GL context and the window's input. Any program may link them
# (benchmarks do); `otlak play` and the drawing of `otlak run` that wire them up are in app/desktop/.
file(GLOB OTLAK_RENDER_SOURCES CONFIGURE_DEPENDS render/*.cpp)
add_library(otlak_render STATIC ${OTLAK_RENDER_SOURCES})
otlak_layer(otlak_render render LIBRARY)
target_compile_options(otlak_render PRIVATE ${OTLAK_WARNINGS})
target_include_directories(otlak_render SYSTEM PUBLIC ${OTLAK_STB_DIR} ${OTLAK_IMGUI_INCLUDE_DIRS})
target_link_libraries(otlak_render PUBLIC otlak_engine PkgConfig::OTLAK_GLES PkgConfig::OTLAK_IMGUI)
target_compile_definitions(otlak_render PUBLIC OTLAK_HAS_RENDER=1)

file(GLOB OTLAK_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
add_library(otlak_platform STATIC ${OTLAK_PLATFORM_SOURCES})
otlak_layer(otlak_platform platform LIBRARY)
target_compile_options(otlak_platform PRIVATE ${OTLAK_WARNINGS})
target_link_libraries(otlak_platform PUBLIC otlak_engine glfw PkgConfig::OTLAK_EGL PkgConfig::OTLAK_GLES
  PkgConfig::OTLAK_OPENAL)

# Programs that talk to the X server themselves besides the window (a test reading back what the
# window shows, a benchmark holding the display open): libX11 and OTLAK_HAS_X11 where pkg-config
# finds it.
pkg_check_modules(OTLAK_X11 QUIET IMPORTED_TARGET x11)
function(otlak_link_x11 target)
  if(OTLAK_X11_FOUND)
    target_link_libraries(${target} PRIVATE PkgConfig::OTLAK_X11)
    target_compile_definitions(${target} PRIVATE OTLAK_HAS_X11=1)
  endif()
endfunction()
