# The game as a web page: otlak.js + otlak.wasm + otlak.data (the assets) next to web/index.html,
# in <build>/site/. Included from the top-level CMakeLists.txt when building with Emscripten.

set(OTLAK_WEB_SITE_DIR "${CMAKE_BINARY_DIR}/site")

# The renderer on WebGL2 (all of render/), the web's platform (platform/web/) and the web's app
# (app/web/: the page's entry point and the wiring of canvas, renderer and engine).
file(GLOB OTLAK_RENDER_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/render/*.cpp")
add_library(otlak_render STATIC ${OTLAK_RENDER_SOURCES})
otlak_layer(otlak_render render LIBRARY)
target_compile_options(otlak_render PRIVATE ${OTLAK_WARNINGS})
target_include_directories(otlak_render SYSTEM PUBLIC "${OTLAK_WEB_DEPS_DIR}/include/stb")
target_link_libraries(otlak_render PUBLIC otlak_engine PkgConfig::OTLAK_IMGUI)

file(GLOB OTLAK_PLATFORM_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/*.cpp")
list(APPEND OTLAK_PLATFORM_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/platform/PointerQueue.cpp")
add_library(otlak_platform STATIC ${OTLAK_PLATFORM_SOURCES})
otlak_layer(otlak_platform platform LIBRARY)
target_compile_options(otlak_platform PRIVATE ${OTLAK_WARNINGS})
target_link_libraries(otlak_platform PUBLIC otlak_engine)

file(GLOB OTLAK_WEB_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/app/web/*.cpp")
# The autoplay bot for the page's ?autoplay=1.
foreach(_f AutoplayBot BotInput FarmView Finger Player)
  list(APPEND OTLAK_WEB_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/app/autoplay/${_f}.cpp")
endforeach()
# The HUD font with only the characters of the game's texts (tools/build/web-font reads them from the
# assets and the sources), a few percent of the whole font's bytes.
set(_otlak_web_font "${CMAKE_BINARY_DIR}/hud-font/DejaVuSans.ttf")
file(GLOB_RECURSE _otlak_web_texts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/assets/*.json"
  "${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/app/*.h"
  "${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/engine/*.h"
  "${CMAKE_CURRENT_SOURCE_DIR}/game/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/game/*.h"
  "${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/platform/*.h"
  "${CMAKE_CURRENT_SOURCE_DIR}/render/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/render/*.h")
add_custom_command(OUTPUT "${_otlak_web_font}"
  COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-font"
    "${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf" "${_otlak_web_font}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-font" "${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf"
    ${_otlak_web_texts}
  COMMENT "web page: the HUD font, cut to the game's characters" VERBATIM)
add_custom_target(otlak_web_font DEPENDS "${_otlak_web_font}")

set(_otlak_web_prejs "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/otlak-web.js")
set(_otlak_web_gl "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/otlak-gl.js")
add_executable(otlak ${OTLAK_WEB_SOURCES})
otlak_layer(otlak app LIBRARY)
target_compile_options(otlak PRIVATE ${OTLAK_WARNINGS})
target_link_libraries(otlak PRIVATE otlak_game otlak_engine otlak_render otlak_platform)
set_target_properties(otlak PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${OTLAK_WEB_SITE_DIR}"
  LINK_DEPENDS "${_otlak_web_prejs};${_otlak_web_gl};${_otlak_web_font}")
add_dependencies(otlak otlak_web_font)
target_link_options(otlak PRIVATE
  # worker: the game runs in a dedicated worker (web/worker.js); node: the benchmark run (tools/bench-web)
  -sENVIRONMENT=web,worker,node
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  --pre-js "${_otlak_web_prejs}"
  --js-library "${_otlak_web_gl}"
  # The assets (levels, templates, animators, fonts) as otlak.data, mounted at /assets; the HUD
  # font cut down to the game's characters (below) in place of the whole font.
  # (SHELL: keeps CMake from folding the repeated option names into one.)
  "SHELL:--preload-file '${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets'"
  "SHELL:--exclude-file '*.md'" "SHELL:--exclude-file '${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf'"
  "SHELL:--preload-file '${_otlak_web_font}@/assets/fonts/DejaVuSans.ttf'"
  # wasm-opt inlines a function called from one place whatever its size, which made the frame one
  # function of 17 kB that the browser's optimising compiler takes longest over; capped, it has a
  # tenth less to compile while the first frames run (bench/README.md, "the wasm burst frame").
  "-sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=100")

# The page itself (web/: our own shell, the manifest, the service worker), the icons drawn by
# tools/build/web-icons, the cache list with its hash-named version and the precompressed copies
# (tools/build/web-site). Run after every link; it rewrites only what changed.
set(_otlak_web_icons "${OTLAK_WEB_SITE_DIR}/icon-192.png" "${OTLAK_WEB_SITE_DIR}/icon-512.png"
  "${OTLAK_WEB_SITE_DIR}/icon-maskable-512.png")
add_custom_command(OUTPUT ${_otlak_web_icons}
  COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-icons" "${OTLAK_WEB_SITE_DIR}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-icons" COMMENT "web page: icons")
file(GLOB _otlak_web_page CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/*")
add_custom_target(otlak_web_site ALL
  COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-site" "${CMAKE_CURRENT_SOURCE_DIR}/web" "${OTLAK_WEB_SITE_DIR}"
  DEPENDS ${_otlak_web_icons} ${_otlak_web_page} "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/web-site"
  COMMENT "web page: files, service worker, precompressed copies" VERBATIM)
add_dependencies(otlak_web_site otlak)

# The data file changes with the assets, which the linker does not know about.
file(GLOB_RECURSE _otlak_web_assets CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/assets/*")
set_property(TARGET otlak APPEND PROPERTY LINK_DEPENDS ${_otlak_web_assets})
