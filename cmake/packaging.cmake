# SPDX-License-Identifier: MIT
# Installation and the Debian package.
#
# Layout (under the prefix):
#   bin/sjis-term                      the Shift-JIS bridge
#   bin/yoji-hantei                    the command users run: the bridge with
#                                      a main of its own that runs the program
#                                      below, directly on a Shift-JIS terminal
#   libexec/yoji-hantei/yoji-hantei    the program itself
#   bin/yoji-judge                     one child or a class list by three standards
#   share/man/man1/{yoji-hantei,sjis-term,yoji-judge}.1.gz
#   share/doc/yoji-hantei/copyright    the licence
#
#   cmake --install build --prefix ~/.local     (or: make install PREFIX=...)
#   cd build && cpack -G DEB                    yoji-hantei_<version>-<revision>_<arch>.deb
include(GNUInstallDirs)

if(TARGET sjis-term)
  install(TARGETS yoji-hantei RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/yoji-hantei)
  install(TARGETS sjis-term RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The command users run: the bridge's own main for the program beside it.
  install(PROGRAMS $<TARGET_FILE:yoji-hantei-command> DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME yoji-hantei)
elseif(TARGET yoji-hantei)
  install(TARGETS yoji-hantei RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET yoji-judge)
  install(TARGETS yoji-judge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages, compressed as Debian wants them when gzip is there.
set(YOJI_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/yoji-hantei.1 ${CMAKE_SOURCE_DIR}/man/sjis-term.1
  ${CMAKE_SOURCE_DIR}/man/yoji-judge.1)
find_program(YOJI_GZIP gzip)
if(YOJI_GZIP)
  set(compressed)
  foreach(page ${YOJI_MAN_PAGES})
    get_filename_component(name ${page} NAME)
    set(out ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${YOJI_GZIP} -9nc ${page} > ${out}
      DEPENDS ${page} VERBATIM)
    list(APPEND compressed ${out})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${YOJI_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The licence, in Debian's machine-readable copyright format, goes with every
# installation. Holder and text come from LICENSE.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE YOJI_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
if(NOT YOJI_LICENSE MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEAR HOLDER\" followed by the licence text")
endif()
set(YOJI_COPYRIGHT ${CMAKE_MATCH_1})
# A paragraph's text: each line indented by one blank, an empty line as " .".
string(STRIP "${CMAKE_MATCH_2}" YOJI_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" YOJI_LICENSE_TEXT "${YOJI_LICENSE_TEXT}")
string(REPLACE "\n" "\n " YOJI_LICENSE_TEXT " ${YOJI_LICENSE_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in
  ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The test of the installed layout installs from the build tree.
if(TARGET sjis_term_packaging_test AND TARGET man_pages)
  add_dependencies(sjis_term_packaging_test man_pages)
endif()

# The Debian package, of the Linux build.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TARGET sjis-term)
  return()
endif()

# Whoever hands the package out names themselves and the homepage; the
# defaults are placeholders under the reserved .example domain.
set(YOJI_MAINTAINER "yoji-hantei authors <maintainers@yoji-hantei.example>"
  CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
set(YOJI_HOMEPAGE "https://yoji-hantei.example/"
  CACHE STRING "Homepage of the Debian package")

# Its version is that of the changelog's latest entry, whose upstream part
# must be the project's.
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in
  ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
file(STRINGS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian YOJI_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT YOJI_CHANGELOG_TOP MATCHES "^yoji-hantei \\(([^-)]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog.in: the first line is not \"yoji-hantei (VERSION-REVISION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog.in: its latest entry is for ${CMAKE_MATCH_1}, "
                      "the project is ${PROJECT_VERSION}: add an entry")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yoji-hantei)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${YOJI_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${YOJI_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "judges whether a child of one to five is overweight or underweight")
# The long description; CPack puts the summary before it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "yoji-hantei is a small Japanese console program for home use. From a
child's sex, age, height and weight it judges, by the standard
weight-by-height table announced on 1997-11-4, whether the child is too
heavy, somewhat too heavy, plumpish, standard, thin or too thin.

Its screens are drawn in Shift-JIS; the included bridge sjis-term shows
them on UTF-8 terminals, so the yoji-hantei command works on both.

The command yoji-judge judges one child, or a whole class list saved as CSV
by a spreadsheet, by the 1997 table and by the 2000 and 2023 infant growth
surveys side by side, with the standard weight, the degree of obesity and a
chart.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Depends from what the binaries link (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# packaging/debian/stage.cmake finishes the staged files: the binaries'
# .comment and .note sections, the compressed changelog.Debian.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian/stage.cmake)
set(CPACK_YOJI_STRIP ${CMAKE_STRIP})
set(CPACK_YOJI_GZIP ${YOJI_GZIP})
set(CPACK_YOJI_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
set(CPACK_YOJI_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_YOJI_BINARIES ${CMAKE_INSTALL_BINDIR}/sjis-term ${CMAKE_INSTALL_BINDIR}/yoji-hantei
  ${CMAKE_INSTALL_LIBEXECDIR}/yoji-hantei/yoji-hantei ${CMAKE_INSTALL_BINDIR}/yoji-judge)
include(CPack)

# The package, made from this build and checked by lintian. A build that is
# not hardened (sanitizers, fuzzing, other targets) makes no package to check.
if(YOJI_TESTS AND YOJI_HARDENED)
  add_test(NAME debian_package
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/debian_package_test.sh
      ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
  set_tests_properties(debian_package PROPERTIES TIMEOUT 300)
endif()
