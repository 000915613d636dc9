# Client code of a Wayland protocol, generated from its XML by wayland-scanner at build time:
#   pickora_wayland_protocol(<target> <xml>...)
# makes the static library <target> with each protocol's "<name>-client-protocol.h" on its
# include path, linked to wayland-client.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
pkg_get_variable(_wayland_scanner wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS "${_wayland_scanner}" REQUIRED)

function(pickora_wayland_protocol target)
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${_dir}")
  set(_sources)
  foreach(_xml IN LISTS ARGN)
    get_filename_component(_name "${_xml}" NAME_WE)
    add_custom_command(OUTPUT "${_dir}/${_name}-client-protocol.h"
      COMMAND "${WAYLAND_SCANNER}" client-header "${_xml}" "${_dir}/${_name}-client-protocol.h"
      DEPENDS "${_xml}" VERBATIM)
    add_custom_command(OUTPUT "${_dir}/${_name}-protocol.c"
      COMMAND "${WAYLAND_SCANNER}" private-code "${_xml}" "${_dir}/${_name}-protocol.c"
      DEPENDS "${_xml}" VERBATIM)
    list(APPEND _sources "${_dir}/${_name}-client-protocol.h" "${_dir}/${_name}-protocol.c")
  endforeach()
  add_library(${target} STATIC ${_sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC "${_dir}")
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()

# The xdg-activation protocol comes from Debian's wayland-protocols.
pkg_get_variable(PICKORA_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
