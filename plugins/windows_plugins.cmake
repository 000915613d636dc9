# The Windows-only sources of the plug-ins for the full Windows build (Qt for Windows): the Win32
# cores (windows_cores.cmake) and the thin adapters that give them the plug-in interfaces. The
# portable Qt implementations (screen geometry, the stores) come from the same folders as on
# Linux. The cross build has no Qt for Windows: it tests the cores and only checks that the
# adapters compile against the host's Qt headers.
include("${CMAKE_CURRENT_LIST_DIR}/windows_cores.cmake")
set(PICKORA_WINDOWS_ADAPTER_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/common/windows/top_level_window.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/platform_services/windows/platform_services_plugin.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/link_opener/windows/link_opener_plugin.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/native_extensions/windows/native_extensions_plugin.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/system_theme/windows/system_theme_plugin.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/window_manager/windows/window_manager_plugin.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/window_sizing/windows/window_sizing_plugin.cpp")
