# SPDX-License-Identifier: MIT
# Writes the targets of a build tree's code model (CMake's file API) and the
# links of its graph (cmake --graphviz) as lines of text for layering_test:
# "target <name> <type> <folder relative to the source tree>" and
# "link <from> <to>".
#
# cmake -DMODEL=<build tree with a codemodel-v2 reply and links.dot> -DOUT=<file> -P code_model.cmake
set(reply ${MODEL}/.cmake/api/v1/reply)
file(GLOB index ${reply}/index-*.json)
list(LENGTH index found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "no code model in ${reply}")
endif()
file(READ ${index} json)
string(JSON codemodel_file GET ${json} reply codemodel-v2 jsonFile)
file(READ ${reply}/${codemodel_file} codemodel)
string(JSON targets GET ${codemodel} configurations 0 targets)
string(JSON count LENGTH ${targets})
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON id GET ${targets} ${i} id)
  string(JSON name GET ${targets} ${i} name)
  set(name_of_${id} ${name})
endforeach()
set(lines "")
foreach(i RANGE ${last})
  string(JSON target_file GET ${targets} ${i} jsonFile)
  file(READ ${reply}/${target_file} target)
  string(JSON name GET ${target} name)
  string(JSON type GET ${target} type)
  string(JSON folder GET ${target} paths source)
  string(APPEND lines "target ${name} ${type} ${folder}\n")
endforeach()
# The links as written, each one once: cmake --graphviz's edges end in a
# comment "// from -> to".
file(STRINGS ${MODEL}/links.dot edges REGEX "// .+ -> .+$")
foreach(edge ${edges})
  string(REGEX REPLACE "^.*// (.+) -> (.+)$" "link \\1 \\2\n" link "${edge}")
  string(APPEND lines "${link}")
endforeach()
file(WRITE ${OUT} "${lines}")
