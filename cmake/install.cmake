# SPDX-License-Identifier: MIT
# Installation and packaging.
#
#   cmake --install build --strip --prefix /usr/local   the program in bin/, manual, docs, sample
#   cd build && cpack --config CPackConfig.cmake        typwahl_<version>_<arch>.deb
#
# The package differs from a plain install where Debian's policy asks it to: the program goes
# in /usr/games (section games), the docs carry the machine-readable copyright file and a
# changelog.gz in place of LICENSE. Both come from the same build tree, so the difference lies
# in install components: "plain" and "deb" hold what only one of them gets, and the package
# installs "common" and "deb" (CPACK_INSTALL_CMAKE_PROJECTS below).

include(GNUInstallDirs)

set(TYPWAHL_PACKAGE_BINDIR games)

# Installs the program in DESTINATION. Stripping (--strip, or the package's CPACK_STRIP_FILES)
# also drops the .comment and .note sections, as Debian's dh_strip does: they only name the
# compiler.
function(typwahl_install_program destination component)
  install(TARGETS typwahl RUNTIME DESTINATION ${destination} COMPONENT ${component} ${ARGN})
  if(NOT CMAKE_STRIP)
    return()
  endif()
  if(IS_ABSOLUTE "${destination}")
    set(path "\$ENV{DESTDIR}${destination}/typwahl")
  else()
    set(path "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/typwahl")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"${path}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"could not strip ${path}\")
      endif()
    endif()" COMPONENT ${component} ${ARGN})
endfunction()

typwahl_install_program(${CMAKE_INSTALL_BINDIR} plain)
typwahl_install_program(${TYPWAHL_PACKAGE_BINDIR} deb EXCLUDE_FROM_ALL)

# The manual, the changelog and the copyright file go in compressed where Debian keeps them so
# (the copyright file never is); gzip -n leaves out the time, so that builds compare equal.
find_program(GZIP_EXECUTABLE gzip)
function(typwahl_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(TYPWAHL_MANUAL ${PROJECT_SOURCE_DIR}/man/typwahl.6)
set(TYPWAHL_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
if(GZIP_EXECUTABLE)
  set(TYPWAHL_MANUAL_GZ ${PROJECT_BINARY_DIR}/doc/typwahl.6.gz)
  set(TYPWAHL_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  typwahl_gzip(${TYPWAHL_MANUAL} ${TYPWAHL_MANUAL_GZ})
  typwahl_gzip(${TYPWAHL_CHANGELOG} ${TYPWAHL_CHANGELOG_GZ})
  add_custom_target(compressed_docs ALL DEPENDS ${TYPWAHL_MANUAL_GZ} ${TYPWAHL_CHANGELOG_GZ})
  install(FILES ${TYPWAHL_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT common)
  install(FILES ${TYPWAHL_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb
          EXCLUDE_FROM_ALL)
else()
  install(FILES ${TYPWAHL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT common)
  install(FILES ${TYPWAHL_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb
          EXCLUDE_FROM_ALL)
endif()

# The German manual and guide, translated from the English ones through po/de.po with po4a
# at build time, so that they never lag behind the PO file; the package test fails while the
# PO file misses a string of the sources. Without po4a they are left out.
find_program(PO4A_EXECUTABLE po4a)
if(PO4A_EXECUTABLE AND GZIP_EXECUTABLE)
  set(typwahl_po4a_out ${PROJECT_BINARY_DIR}/po4a)
  set(TYPWAHL_MANUAL_DE ${typwahl_po4a_out}/doc/de/typwahl.6)
  set(TYPWAHL_GUIDE_DE ${typwahl_po4a_out}/doc/de/LIESMICH.md)
  # --keep 0: a translation short of a string still builds (the string stays English), so
  # that a change to the English sources never breaks the build; the package test rejects it.
  # --force: po4a would otherwise judge an output newer than its PO file up to date and keep
  # it, and the touch below makes every output newer.
  add_custom_command(
    OUTPUT ${TYPWAHL_MANUAL_DE} ${TYPWAHL_GUIDE_DE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${typwahl_po4a_out}
    COMMAND ${PO4A_EXECUTABLE} --quiet --force --no-update --keep 0 --srcdir ${PROJECT_SOURCE_DIR}
            --destdir ${typwahl_po4a_out} ${PROJECT_SOURCE_DIR}/po/po4a.cfg
    # po4a leaves an output alone when its text is unchanged.
    COMMAND ${CMAKE_COMMAND} -E touch ${TYPWAHL_MANUAL_DE} ${TYPWAHL_GUIDE_DE}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/po/po4a.cfg ${PROJECT_SOURCE_DIR}/po/de.po
            ${PROJECT_SOURCE_DIR}/po/de.add ${TYPWAHL_MANUAL}
            ${PROJECT_SOURCE_DIR}/doc/typwahl.md
    VERBATIM)
  set(TYPWAHL_MANUAL_DE_GZ ${PROJECT_BINARY_DIR}/doc/typwahl.de.6.gz)
  typwahl_gzip(${TYPWAHL_MANUAL_DE} ${TYPWAHL_MANUAL_DE_GZ})
  add_custom_target(german_docs ALL DEPENDS ${TYPWAHL_MANUAL_DE_GZ} ${TYPWAHL_GUIDE_DE})
  install(FILES ${TYPWAHL_MANUAL_DE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man6
          RENAME typwahl.6.gz COMPONENT common)
  install(FILES ${TYPWAHL_GUIDE_DE} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT common)
else()
  message(STATUS "po4a or gzip not found: building without the German manual and guide "
                 "(Debian: apt-get install po4a)")
endif()

# CMAKE_INSTALL_DOCDIR is share/doc/typwahl. The README installed there is the one for players
# and authors, not the developers' README of the repository.
install(FILES ${PROJECT_SOURCE_DIR}/doc/typwahl.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME README.md COMPONENT common)
install(FILES ${PROJECT_SOURCE_DIR}/examples/typwahl.dat
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT common)
# bash-completion loads share/bash-completion/completions/<command> when <command> is first
# completed.
install(FILES ${PROJECT_SOURCE_DIR}/completion/typwahl.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME typwahl
        COMPONENT common)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT plain)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT deb EXCLUDE_FROM_ALL)

# ---------------------------------------------------------------------------------------------
# The Debian package.

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};common;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};deb;/")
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

# The same commit gives the same package, byte for byte, wherever and whenever it is built:
# CPack stamps every member of the package with SOURCE_DATE_EPOCH, and when the caller has not
# set it, the date of the newest entry in packaging/changelog stands in (read at cpack time
# from the options file below, so that the caller's value wins). Owners are root, and CPack
# writes the members in a sorted order.
file(STRINGS ${TYPWAHL_CHANGELOG} typwahl_trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" typwahl_changelog_date "${typwahl_trailer}")
execute_process(COMMAND date -u -d "${typwahl_changelog_date}" +%s
                OUTPUT_VARIABLE TYPWAHL_CHANGELOG_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE typwahl_date_status)
if(NOT typwahl_date_status EQUAL 0 OR NOT TYPWAHL_CHANGELOG_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "packaging/changelog: no date in the newest entry's trailer "
                      "(' -- name <mail>  Tue, 22 Dec 2026 06:00:00 +0000')")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TYPWAHL_CHANGELOG})
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackOptions.cmake CONTENT [[
# Read by cpack before it packs: the timestamp of every member of the package.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} @TYPWAHL_CHANGELOG_EPOCH@)
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build.*/" "/_CPack_Packages/")

include(CPack)
