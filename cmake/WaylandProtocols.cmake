# Client code of Wayland protocols, generated with wayland-scanner from their XML descriptions:
# pickora_wayland_client_protocol(<target> <protocol.xml>) adds <name>-client-protocol.h and the
# protocol's code to <target>, and the folder of the header to its include path.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WaylandClient REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(PICKORA_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(PICKORA_WAYLAND_SCANNER wayland-scanner REQUIRED)

function(pickora_wayland_client_protocol target xml)
  get_filename_component(_name "${xml}" NAME_WE)
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  set(_header "${_dir}/${_name}-client-protocol.h")
  set(_code "${_dir}/${_name}-protocol.c")
  add_custom_command(OUTPUT "${_header}" "${_code}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_dir}"
    COMMAND "${PICKORA_WAYLAND_SCANNER}" client-header "${xml}" "${_header}"
    COMMAND "${PICKORA_WAYLAND_SCANNER}" private-code "${xml}" "${_code}"
    DEPENDS "${xml}" VERBATIM)
  target_sources(${target} PRIVATE "${_header}" "${_code}")
  target_include_directories(${target} PRIVATE "${_dir}")
  target_link_libraries(${target} PRIVATE PkgConfig::WaylandClient)
endfunction()
