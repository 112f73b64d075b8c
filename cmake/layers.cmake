# SPDX-License-Identifier: MIT
# One library per folder of src/, and the arrows between them.
#
# yoji_layer(<target> <folder> SOURCES <files>... LINKS <targets>...)
#
# A library sees its own folder and the folders of the libraries it links,
# and nothing else: its include root holds only a link to its own folder, so
# an include of a folder that it does not link fails to compile.
# tests/layering_test.cpp reads these targets and links back from CMake's
# code model and checks every include against them.

# Gives target an include root that holds only a link named <name> to <dir>,
# so that its files are included as "<name>/file.hpp"; scope as in
# target_include_directories.
function(yoji_include_root target name dir scope)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  # A link that an earlier layout left on the way to <name>, or a link
  # <name> to another folder, goes first (the link alone, not its folder).
  set(path ${root})
  string(REPLACE "/" ";" parts ${name})
  foreach(part ${parts})
    set(path ${path}/${part})
    if(IS_SYMLINK ${path})
      file(READ_SYMLINK ${path} to)
      if(NOT (path STREQUAL "${root}/${name}" AND to STREQUAL dir))
        file(REMOVE ${path})
      endif()
    endif()
  endforeach()
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

function(yoji_layer target folder)
  cmake_parse_arguments(LAYER "" "" "SOURCES;LINKS" ${ARGN})
  if(LAYER_SOURCES)
    add_library(${target} STATIC ${LAYER_SOURCES})
    yoji_include_root(${target} ${folder} ${PROJECT_SOURCE_DIR}/src/${folder} PUBLIC)
    target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
  else()
    add_library(${target} INTERFACE)
    yoji_include_root(${target} ${folder} ${PROJECT_SOURCE_DIR}/src/${folder} INTERFACE)
    target_link_libraries(${target} INTERFACE ${LAYER_LINKS})
  endif()
endfunction()
