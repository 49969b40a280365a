# The layers and what each may see (docs/engine.md draws them):
#
#   engine                      the core: scene, physics, animation, input, widgets, settings, levels
#   game      -> engine         the farm's components
#   render    -> engine         draws a scene into a framebuffer; no window, no command
#   platform  -> engine         window, GL context, input sources, web glue; no renderer
#   app       -> all four       entry points, commands, the wiring of window + renderer + engine
#
# Each layer's target gets an include root of its own, holding one link: <root>/<layer> -> the
# layer's folder. A target sees a layer's headers only by linking its target, so `#include
# "render/..."` from the game fails to compile. The source tree itself is on no include path.
# otlak_check_layers() then fails the configure when a target links a layer it may not see.

set(OTLAK_LAYERS engine game render platform app)
set(OTLAK_LAYER_SEES_engine engine)
set(OTLAK_LAYER_SEES_game engine game)
set(OTLAK_LAYER_SEES_render engine render)
set(OTLAK_LAYER_SEES_platform engine platform)
set(OTLAK_LAYER_SEES_app engine game render platform app)

# otlak_layer(<target> <layer> [LIBRARY]): <target> belongs to <layer>. The LIBRARY (one per layer)
# publishes the layer's folder as `#include "<layer>/..."`; other targets (tests, second programs)
# are only checked.
function(otlak_layer target layer)
  cmake_parse_arguments(PARSE_ARGV 2 arg "LIBRARY" "" "")
  if(NOT layer IN_LIST OTLAK_LAYERS)
    message(FATAL_ERROR "otlak_layer(${target} ${layer}): no such layer (${OTLAK_LAYERS})")
  endif()
  set_property(TARGET ${target} PROPERTY OTLAK_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY OTLAK_LAYER_TARGETS ${target})
  if(arg_LIBRARY)
    set(root "${CMAKE_BINARY_DIR}/include/${layer}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${layer}" "${root}/${layer}" SYMBOLIC)
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# The layers of the targets <target> links, directly or through other targets.
function(_otlak_linked_layers target out)
  set(seen "")
  set(queue ${target})
  set(layers "")
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(l ${t} OTLAK_LAYER)
    if(l AND NOT t STREQUAL target)
      list(APPEND layers "${l}:${t}")
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(lib AND NOT lib MATCHES "-NOTFOUND$")
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        list(APPEND queue "${lib}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${layers}" PARENT_SCOPE)
endfunction()

# Fails the configure when a layer's target links, even indirectly, a layer it may not see.
function(otlak_check_layers)
  get_property(targets GLOBAL PROPERTY OTLAK_LAYER_TARGETS)
  set(errors "")
  foreach(t IN LISTS targets)
    get_target_property(layer ${t} OTLAK_LAYER)
    _otlak_linked_layers(${t} linked)
    foreach(entry IN LISTS linked)
      string(REPLACE ":" ";" entry "${entry}")
      list(GET entry 0 other)
      list(GET entry 1 via)
      if(NOT other IN_LIST OTLAK_LAYER_SEES_${layer})
        string(REPLACE ";" ", " sees "${OTLAK_LAYER_SEES_${layer}}")
        string(APPEND errors "\n  ${t} (layer ${layer}) links ${via} (layer ${other}); ${layer} may see only ${sees}")
      endif()
    endforeach()
  endforeach()
  if(errors)
    message(FATAL_ERROR "otlak: a layer links a layer it may not see:${errors}")
  endif()
endfunction()
