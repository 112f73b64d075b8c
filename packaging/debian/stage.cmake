# SPDX-License-Identifier: MIT
# Run by CPack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS):
# what a Debian package has beyond an installation: binaries without the
# compilers' notes, the compressed changelog.Debian, lintian's overrides.
# Returns nothing; fails the packaging when a step fails.
function(yoji_stage)
  set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

  # Stripped binaries keep the compilers' .comment and .note sections; strip
  # them too, as Debian's own packaging does.
  foreach(binary ${CPACK_YOJI_BINARIES})
    execute_process(COMMAND "${CPACK_YOJI_STRIP}" --remove-section=.comment --remove-section=.note
      "${root}/${binary}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  if(CPACK_GENERATOR STREQUAL "DEB")
    # Depends is worked out from what the binaries link; without the tool
    # CPack would silently leave it empty.
    find_program(dpkg_shlibdeps dpkg-shlibdeps)
    if(NOT dpkg_shlibdeps)
      message(FATAL_ERROR "dpkg-shlibdeps (Debian: dpkg-dev; tools/install-deps installs it) "
                          "is needed to work out the package's Depends")
    endif()
    set(changelog "${root}/${CPACK_YOJI_DOCDIR}/changelog.Debian.gz")
    execute_process(COMMAND "${CPACK_YOJI_GZIP}" -9nc "${CPACK_YOJI_CHANGELOG}"
      OUTPUT_FILE "${changelog}" COMMAND_ERROR_IS_FATAL ANY)
    set(overrides "${root}/share/lintian/overrides")
    file(MAKE_DIRECTORY "${overrides}")
    file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides" "${overrides}/yoji-hantei")
    foreach(file "${changelog}" "${overrides}/yoji-hantei")
      file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
  endif()
endfunction()

yoji_stage()
