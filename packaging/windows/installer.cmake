# The Windows installer of a bundle folder, for any build that makes one:
#   include(packaging/windows/installer.cmake)
#   pickora_add_installer(<target> BUNDLE_DIR <folder> OUTFILE <installer.exe> VERSION <0.2.0+3>
#                         [ALL] [DEPENDS <targets or files>...])
# adds <target>, which runs packaging/windows/make-installer.sh (NSIS's makensis) whenever one of
# DEPENDS changed. Without makensis it adds nothing and says so: check with if(TARGET <target>).
set(PICKORA_INSTALLER_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(pickora_add_installer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALL" "BUNDLE_DIR;OUTFILE;VERSION" "DEPENDS")
  foreach(_required BUNDLE_DIR OUTFILE VERSION)
    if(NOT arg_${_required})
      message(FATAL_ERROR "pickora_add_installer: ${_required} is required")
    endif()
  endforeach()
  find_program(PICKORA_MAKENSIS makensis)
  find_program(PICKORA_BASH bash)
  if(NOT PICKORA_MAKENSIS OR NOT PICKORA_BASH)
    message(STATUS "No makensis (NSIS 3) or bash: the Windows installer target is left out")
    return()
  endif()
  set(_all)
  if(arg_ALL)
    set(_all ALL)
  endif()
  add_custom_command(OUTPUT "${arg_OUTFILE}"
    COMMAND "${PICKORA_BASH}" "${PICKORA_INSTALLER_DIR}/make-installer.sh"
      "${arg_BUNDLE_DIR}" "${arg_VERSION}" "${arg_OUTFILE}"
    DEPENDS ${arg_DEPENDS} "${PICKORA_INSTALLER_DIR}/pickora.nsi" "${PICKORA_INSTALLER_DIR}/make-installer.sh"
      "${PICKORA_INSTALLER_DIR}/../../runner/windows/runner.rc"
    COMMENT "Making the Windows installer ${arg_OUTFILE}"
    VERBATIM)
  add_custom_target(${target} ${_all} DEPENDS "${arg_OUTFILE}")
endfunction()
