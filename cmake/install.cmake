# Installation and packaging.
#
#   cmake --install build --prefix /usr/local      installs the program, manual and sample quiz
#   cd build && cpack --config CPackConfig.cmake    builds typwahl_<version>_<arch>.deb

include(GNUInstallDirs)

install(TARGETS typwahl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual goes in compressed, as man pages are kept on Debian.
set(TYPWAHL_MANUAL ${PROJECT_SOURCE_DIR}/man/typwahl.6)
find_program(GZIP_EXECUTABLE gzip)
if(GZIP_EXECUTABLE)
  set(TYPWAHL_MANUAL_GZ ${PROJECT_BINARY_DIR}/man/typwahl.6.gz)
  add_custom_command(
    OUTPUT ${TYPWAHL_MANUAL_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${TYPWAHL_MANUAL} > ${TYPWAHL_MANUAL_GZ}
    DEPENDS ${TYPWAHL_MANUAL}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(manual ALL DEPENDS ${TYPWAHL_MANUAL_GZ})
  install(FILES ${TYPWAHL_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  install(FILES ${TYPWAHL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# CMAKE_INSTALL_DOCDIR is share/doc/typwahl.
install(FILES ${PROJECT_SOURCE_DIR}/examples/typwahl.dat
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)

# ---------------------------------------------------------------------------------------------
# The Debian package.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME typwahl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "typwahl")
set(CPACK_PACKAGE_CONTACT "typwahl developers <typwahl@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiple-choice quiz that tells you which type you are")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "typwahl is an interactive multiple-choice quiz for an 80x25 text terminal
with German screen texts. It reads its questions from typwahl.dat in the
current directory: a plain text file, in UTF-8 or CP437, that names a few
classes (types) and holds questions whose answers credit these classes.
After every answer it shows each class's share of the answers so far.
.
A sample quiz with four travel types is in /usr/share/doc/typwahl/examples.")
# The run-time libraries (libc, libstdc++, ncurses) are read off the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build.*/" "/_CPack_Packages/")

include(CPack)
