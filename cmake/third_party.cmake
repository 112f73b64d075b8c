# SPDX-License-Identifier: MIT
# Header-only libraries from Debian, for every build: fast_float (decimals)
# and CLI11 (yoji-judge's command line). The cross builds must not see
# /usr/include whole, so each gets a folder of its own in the build tree that
# holds only a link to the library's headers.
set(YOJI_THIRD_PARTY ${PROJECT_BINARY_DIR}/third_party)

# yoji_header_library(<target> <header folder under /usr/include>)
function(yoji_header_library target folder)
  find_path(${target}_ROOT ${folder} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${target}_ROOT)
    message(FATAL_ERROR "${folder}/ not found in /usr/include (tools/install-deps installs it)")
  endif()
  set(root ${YOJI_THIRD_PARTY}/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${${target}_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${root})
endfunction()

yoji_header_library(yoji_fast_float fast_float)
yoji_header_library(yoji_cli11 CLI)
