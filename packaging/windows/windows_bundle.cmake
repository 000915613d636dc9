# The Windows product from the cross build: the deployed folder (what a user runs), its zip and,
# where makensis exists, the installer.
set(PICKORA_WINDOWS_DEPLOY_DIR "${CMAKE_BINARY_DIR}/deploy/Pickora")
set(PICKORA_WINDOWS_ZIP "${CMAKE_BINARY_DIR}/pickora-${PICKORA_VERSION}-windows-x64.zip")
string(REPLACE "+" "-" PICKORA_WINDOWS_ZIP "${PICKORA_WINDOWS_ZIP}")
get_filename_component(_compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
find_program(PICKORA_MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
# mingw's runtime DLLs: the compiler's own folder (libstdc++, libgcc) and the sysroot (winpthread).
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_gcc_runtime_dir "${_libstdcxx}" DIRECTORY)
set(_runtime_dirs "${_gcc_runtime_dir};${CMAKE_FIND_ROOT_PATH}/lib;/usr/x86_64-w64-mingw32/lib")

get_filename_component(_qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
set(_stamp "${CMAKE_BINARY_DIR}/deploy/.deployed")
add_custom_command(
  OUTPUT "${_stamp}"
  COMMAND ${CMAKE_COMMAND} -DBUNDLE=${PICKORA_BUNDLE_DIR} -DQT_PREFIX=${_qt_prefix}
    "-DRUNTIME_DIRS=${_runtime_dirs}" -DSTRIP=${PICKORA_MINGW_STRIP} -DOUT=${PICKORA_WINDOWS_DEPLOY_DIR}
    -P "${CMAKE_CURRENT_LIST_DIR}/deploy.cmake"
  COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
  DEPENDS pickora pickora_engine pickora_app pickora_bundle_pictures "${CMAKE_CURRENT_LIST_DIR}/deploy.cmake"
    "${PICKORA_BUNDLE_README}" "${PICKORA_BUNDLE_NOTICES}"
  COMMENT "Deploying the Windows product"
  VERBATIM)
add_custom_command(
  OUTPUT "${PICKORA_WINDOWS_ZIP}"
  COMMAND ${CMAKE_COMMAND} -E tar cf "${PICKORA_WINDOWS_ZIP}" --format=zip Pickora
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/deploy"
  DEPENDS "${_stamp}"
  COMMENT "Zipping the Windows product"
  VERBATIM)
add_custom_target(windows_bundle ALL DEPENDS "${_stamp}" "${PICKORA_WINDOWS_ZIP}")

include("${CMAKE_CURRENT_LIST_DIR}/installer.cmake")
set(PICKORA_WINDOWS_INSTALLER "${CMAKE_BINARY_DIR}/pickora-${PICKORA_VERSION}-windows-x64-setup.exe")
string(REPLACE "+" "-" PICKORA_WINDOWS_INSTALLER "${PICKORA_WINDOWS_INSTALLER}")
# The tests find the product here.
set(PICKORA_WINDOWS_DEPLOY_DIR "${PICKORA_WINDOWS_DEPLOY_DIR}" CACHE INTERNAL "")
set(PICKORA_WINDOWS_INSTALLER "${PICKORA_WINDOWS_INSTALLER}" CACHE INTERNAL "")
pickora_add_installer(windows_installer ALL BUNDLE_DIR "${PICKORA_WINDOWS_DEPLOY_DIR}"
  OUTFILE "${PICKORA_WINDOWS_INSTALLER}" VERSION "${PICKORA_VERSION}" DEPENDS "${_stamp}")
