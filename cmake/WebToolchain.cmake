# The browser build (preset web): Debian's emscripten, offline. emcmake
# passes the same toolchain; this file lets a plain `cmake --preset web` work
# too. emscripten's optimising steps run JavaScript tools under node that
# need Debian's own node modules (acorn): a node that is not Debian's finds
# them only through NODE_PATH, which the preset and the Makefile set.
if(NOT DEFINED CALCUL_EMSCRIPTEN_ROOT)
  find_program(CALCUL_EM_CONFIG em-config)
  if(CALCUL_EM_CONFIG)
    execute_process(COMMAND ${CALCUL_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE CALCUL_EMSCRIPTEN_ROOT
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CALCUL_EMSCRIPTEN_ROOT)
    set(CALCUL_EMSCRIPTEN_ROOT /usr/share/emscripten)
  endif()
endif()
include(${CALCUL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
