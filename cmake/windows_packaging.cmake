# The Windows package: in the Windows build (make windows, or
# cd build-windows && cpack -G ZIP) it is yoji-hantei-<version>-win64.zip,
# one folder holding
#   yoji-hantei.exe     the program, statically linked
#   README.txt          how to start it, what the console needs, the keys
#                       (Japanese and English; UTF-8, CRLF lines)
#   LICENSE.txt         the project's LICENSE, when it has one
install(TARGETS yoji-hantei RUNTIME DESTINATION .)

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
  ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME yoji-hantei)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME yoji-hantei-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
