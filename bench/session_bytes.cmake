# SPDX-License-Identifier: MIT
# Runs PROGRAM with the keys of KEYS and writes its output as a C array to OUT.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${KEYS} OUTPUT_FILE ${OUT}.bin
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${code}")
endif()
file(READ ${OUT}.bin hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "/* The bytes of one session, captured from the program. */\n"
  "static const unsigned char kSession[] = {${bytes}};\n")
