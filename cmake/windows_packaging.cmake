# SPDX-License-Identifier: MIT
# The Windows package: in the Windows build (make windows, or
# cd build-windows && cpack -G ZIP) it is yoji-hantei-<version>-win64.zip,
# one folder holding
#   yoji-hantei.exe     the program, statically linked
#   yoji-judge.exe      the command for one child or a class list (CSV),
#                       statically linked
#   README.txt          how to start them, what the console needs, the keys
#                       (Japanese and English)
#   LICENSE.txt         the licence
# The texts in UTF-8 with Windows line ends.
install(TARGETS yoji-hantei yoji-judge RUNTIME DESTINATION .)

# Installs source as name, with Windows line ends.
function(yoji_install_windows_text source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/${name} "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${name} DESTINATION .)
endfunction()
yoji_install_windows_text(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt README.txt)
yoji_install_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME yoji-hantei)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME yoji-hantei-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
