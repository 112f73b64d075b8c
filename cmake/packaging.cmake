# Installation and the Debian package.
#
# Layout (under the prefix):
#   bin/sjis-term                      the Shift-JIS bridge
#   bin/yoji-hantei -> sjis-term       the command users run: under this name
#                                      sjis-term runs the program below, and
#                                      runs it directly on a Shift-JIS terminal
#   libexec/yoji-hantei/yoji-hantei    the program itself
#   share/man/man1/{yoji-hantei,sjis-term}.1.gz
#
#   cmake --install build --prefix ~/.local     (or: make install PREFIX=...)
#   cd build && cpack -G DEB                    yoji-hantei_<version>_<arch>.deb
include(GNUInstallDirs)

if(TARGET sjis-term)
  install(TARGETS yoji-hantei RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/yoji-hantei)
  install(TARGETS sjis-term RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A relative link, made in the build tree and installed as a link.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
  file(CREATE_LINK sjis-term ${CMAKE_BINARY_DIR}/packaging/yoji-hantei SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/yoji-hantei DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  install(TARGETS yoji-hantei RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages, compressed as Debian wants them when gzip is there.
set(YOJI_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/yoji-hantei.1 ${CMAKE_SOURCE_DIR}/man/sjis-term.1)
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

# The Debian package.
set(YOJI_MAINTAINER "yoji-hantei maintainers <yoji-hantei@localhost>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yoji-hantei)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${YOJI_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "judges whether a child of one to five is overweight or underweight")
# The long description; CPack puts the summary before it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "yoji-hantei is a small Japanese console program for home use. From a
child's sex, age, height and weight it judges, by the standard
weight-by-height table announced on 1997-11-4, whether the child is too
heavy, somewhat too heavy, plumpish, standard, thin or too thin.

Its screens are drawn in Shift-JIS; the included bridge sjis-term shows
them on UTF-8 terminals, so the yoji-hantei command works on both.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
find_program(YOJI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(YOJI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
endif()
include(CPack)

# The test of the installed layout installs from the build tree.
if(TARGET sjis_term_packaging_test AND TARGET man_pages)
  add_dependencies(sjis_term_packaging_test man_pages)
endif()
