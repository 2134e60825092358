# Asks fontconfig at configure time where the preferred faces live and writes
# the answers into the font locator, so the renderer opens its faces without
# loading fontconfig. It still checks that the files open and asks
# fontconfig itself when they do not. The files found are in
# _calcul_font_files, so that glyphs are baked again when a font changes.
#
# Included by BakeGlyphs.cmake.
set(_calcul_font_files "")
find_program(CALCUL_FC_MATCH fc-match)
if(CALCUL_FC_MATCH)
  set(_calcul_font_defs "")
  foreach(pair "SANS|Liberation Sans:style=Regular" "SERIF|Liberation Serif:style=Regular"
               "MONO|Liberation Mono:style=Regular")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 key)
    list(GET pair 1 pattern)
    execute_process(COMMAND ${CALCUL_FC_MATCH} -f "%{file}" "${pattern}"
                    OUTPUT_VARIABLE file RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0 AND EXISTS "${file}")
      list(APPEND _calcul_font_defs "CALCUL_FONT_FILE_${key}=\"${file}\"")
      list(APPEND _calcul_font_files "${file}")
    endif()
  endforeach()
  if(_calcul_font_defs)
    set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/FontLocator.cpp APPEND PROPERTY COMPILE_DEFINITIONS
                 ${_calcul_font_defs})
  endif()
endif()

# The name under which the renderer loads fontconfig when it needs it: the
# SONAME of the library that find_package(Fontconfig) found.
set(_calcul_fc_soname "")
if(CMAKE_OBJDUMP AND Fontconfig_LIBRARY)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${Fontconfig_LIBRARY}
                  OUTPUT_VARIABLE _calcul_fc_dump RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND _calcul_fc_dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
    set(_calcul_fc_soname "${CMAKE_MATCH_1}")
  endif()
endif()
if(NOT _calcul_fc_soname)
  set(_calcul_fc_soname "libfontconfig.so.1")
endif()
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/FontLocator.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             "CALCUL_FONTCONFIG_SONAME=\"${_calcul_fc_soname}\"")
