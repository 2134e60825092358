# Run by CPack after it has installed the package's files into its staging
# tree and before it archives them: removes from the programs the sections
# that nothing reads at run time, as dh_strip does for a Debian package.
file(GLOB_RECURSE _calcul_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT _calcul_programs)
  message(FATAL_ERROR "StripPackage: no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${_calcul_programs})
  execute_process(COMMAND ${CPACK_CALCUL_STRIP} --remove-section=.comment --remove-section=.note ${program}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "StripPackage: ${CPACK_CALCUL_STRIP} failed on ${program}")
  endif()
endforeach()
