# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 g++ (the POSIX
# threads flavour, package g++-mingw-w64-x86-64-posix).
#
#   cmake --preset windows        (or: make windows)
#
# Every executable is linked statically (-static: the C++ runtime, libgcc and
# winpthread inside the .exe), so it needs no DLL beyond Windows' own.
# Programs built here run under wine64 when it is installed: ctest starts the
# tests through CMAKE_CROSSCOMPILING_EMULATOR (tests/windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(YOJI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${YOJI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YOJI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${YOJI_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross toolchain only; programs that run
# while building (wine, gzip) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${YOJI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
