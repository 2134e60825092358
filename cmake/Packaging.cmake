# make package: a Debian package of the program (cpack -G DEB in build/).
# The programs and the icons install from their own folders; the desktop
# entry, the AppStream metainfo, the manual pages and the package's documents
# (copyright, changelog, lintian overrides from packaging/) install from here.
# Dependencies come from the libraries the programs link (dpkg-shlibdeps,
# from dpkg-dev); the glyphs are baked into the programs, so no font package.

set(CALCUL_MAN_PAGES calcul.1 calcul-session.1)
set(CALCUL_MAN_OUTPUTS "")
foreach(page ${CALCUL_MAN_PAGES})
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page})
  set(output ${PROJECT_BINARY_DIR}/man/${page}.gz)
  # -n: no name or time stamp inside, so the package is reproducible.
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND gzip -9n -c ${source} > ${output}
                     DEPENDS ${source}
                     COMMENT "Compressing the manual page ${page}"
                     VERBATIM)
  list(APPEND CALCUL_MAN_OUTPUTS ${output})
endforeach()
add_custom_target(calcul_man_pages ALL DEPENDS ${CALCUL_MAN_OUTPUTS})
install(FILES ${CALCUL_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian keeps a native package's changelog compressed and its copyright not.
set(CALCUL_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${CALCUL_CHANGELOG_GZ}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CALCUL_CHANGELOG_GZ}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
                   COMMENT "Compressing the changelog"
                   VERBATIM)
add_custom_target(calcul_changelog ALL DEPENDS ${CALCUL_CHANGELOG_GZ})
set(CALCUL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/calcul)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CALCUL_CHANGELOG_GZ} DESTINATION ${CALCUL_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME calcul)

# The desktop entry and the metainfo are named by the component's id, as
# AppStream wants the entry that launches a component to be: software centres
# and desktops match the two, and the running window (StartupWMClass), by it.
set(CALCUL_APP_ID invalid.calcul.Calcul)
install(FILES ${PROJECT_SOURCE_DIR}/resources/calcul.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${CALCUL_APP_ID}.desktop)
install(FILES ${PROJECT_SOURCE_DIR}/resources/calcul.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${CALCUL_APP_ID}.metainfo.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calcul)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Calcul developers")
set(CPACK_PACKAGE_CONTACT "Calcul maintainers <maintainers@calcul.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hypotenuse or power of two numbers, with the right triangle drawn")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A small graphical calculator in the style of an early-1990s desktop program.\n\
It computes the hypotenuse of the right triangle with legs X and Y, or X to\n\
the power Y, in a modal dialog, and draws the triangle in a small window.\n\
calcul-session runs the same program on an in-memory desktop from a script.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Plain strip keeps the compiler's .comment and the .note sections, which
# Debian's own packaging removes too; StripPackage.cmake does that in the
# staging tree, with the strip that the build found.
set(CPACK_CALCUL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripPackage.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The glyphs are baked into the programs, so no font package is needed.
# The keyboard's libraries are opened at run time, after the first frame, so
# dpkg-shlibdeps cannot see them; without them no key would reach the program.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxkbcommon0 (>= 0.8.0), libxkbcommon-x11-0 (>= 0.5.0), libxcb-xkb1")
# libasound is opened at run time, at the first beep, and the compose tables
# of libx11-data are read at the first dead key, so the linked libraries
# cannot name them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2, libx11-data")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(CALCUL_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${PROJECT_BINARY_DIR}/tests/package)
endif()
