# SPDX-License-Identifier: MIT
# Header-only libraries from Debian's packages, for every build (native,
# Windows, web): yoji_fast_float (libfast-float-dev) and yoji_cli11
# (libcli11-dev), INTERFACE targets.
#
# The cross builds must not see /usr/include, which holds the build machine's
# C library. So the header's folder is found outside the cross toolchain's
# root, and a folder of the build tree holding only a link to it becomes the
# include root, as a system one (the library's warnings are its own).

# yoji_header_library(<target> <folder> <header in folder> <package>)
function(yoji_header_library target folder header package)
  string(MAKE_C_IDENTIFIER "YOJI_${target}_INCLUDE_DIR" variable)
  string(TOUPPER ${variable} variable)
  find_path(${variable} ${folder}/${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${variable})
    message(FATAL_ERROR "${folder}/${header} not found: install ${package} (tools/install-deps)")
  endif()
  set(root ${PROJECT_BINARY_DIR}/third_party/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${${variable}}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${root})
endfunction()

yoji_header_library(yoji_fast_float fast_float fast_float.h libfast-float-dev)
yoji_header_library(yoji_cli11 CLI CLI.hpp libcli11-dev)
