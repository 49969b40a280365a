# Writes OUT, the header that `otlak --version` reads: VERSION and the commit of the source tree
# SOURCE (COMMIT when given, as for a build from a tarball; "+changes" when the tree differs from
# it). Rewritten only when it changed, so a build after it recompiles nothing.
if(NOT COMMIT)
  execute_process(COMMAND git -C "${SOURCE}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc ERROR_QUIET)
  if(NOT _rc EQUAL 0 OR NOT COMMIT)
    set(COMMIT "unknown")
  else()
    execute_process(COMMAND git -C "${SOURCE}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE _changes RESULT_VARIABLE _rc ERROR_QUIET)
    if(_rc EQUAL 0 AND _changes)
      string(APPEND COMMIT "+changes")
    endif()
  endif()
endif()
set(_text "#pragma once\n#define OTLAK_VERSION \"${VERSION} (commit ${COMMIT})\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUT}" "${_text}")
endif()
