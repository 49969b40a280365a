# The project's warning flags, applied per target as target_compile_options(... ${OTLAK_WARNINGS}).
# -Werror is opt-in (OTLAK_WERROR): tools/test turns it on for both of its builds, so a new warning
# from GCC or Clang fails the test command, while a user on another compiler still gets a build.
option(OTLAK_WERROR "Treat compiler warnings as errors" OFF)

set(OTLAK_WARNINGS -Wall -Wextra -Wpedantic)
if(OTLAK_WERROR)
  list(APPEND OTLAK_WARNINGS -Werror)
endif()
