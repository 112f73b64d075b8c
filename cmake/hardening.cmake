# SPDX-License-Identifier: MIT
# Hardening of every binary, as Debian builds its packages: fortified C
# library calls, stack protection, position-independent executables, and
# relocations bound at start and then made read-only.
#
# Only for GNU-like compilers (g++, clang++) targeting Linux; other targets
# (the browser, Windows) and the sanitizer and fuzz builds, which instrument
# the code themselves, are left as they are. YOJI_HARDENED tells the rest of
# the build whether the flags are on.
set(YOJI_HARDENED OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$"
   AND NOT YOJI_SANITIZE AND NOT YOJI_FUZZ)
  set(YOJI_HARDENED ON)
  # The C library's checks need the optimiser: only in optimised builds.
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong)
  unset(optimised)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
