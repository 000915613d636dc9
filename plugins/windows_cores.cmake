# The Qt-free Win32 cores of the platform plug-ins, one static library for both Windows builds:
# the full build (where the plug-ins' Qt adapters wrap them) and the cross build under Wine.
set(_cores "${CMAKE_CURRENT_LIST_DIR}")
add_library(pickora_windows_cores STATIC
  "${_cores}/native_extensions/windows/cf_html.cpp"
  "${_cores}/native_extensions/windows/hot_key_service.cpp"
  "${_cores}/native_extensions/windows/keyboard_layout.cpp"
  "${_cores}/native_extensions/windows/win32_clipboard.cpp"
  "${_cores}/native_extensions/windows/win32_keyboard_state.cpp"
  "${_cores}/native_extensions/windows/win32_pick_typer.cpp"
  "${_cores}/platform_services/windows/app_support_folder.cpp"
  "${_cores}/platform_services/windows/run_key_start_at_login.cpp"
  "${_cores}/platform_services/windows/version_record.cpp"
  "${_cores}/system_theme/windows/accent_color.cpp"
  "${_cores}/link_opener/windows/shell_link_opener.cpp"
  "${_cores}/window_manager/windows/window_frame.cpp")
target_include_directories(pickora_windows_cores PUBLIC "${_cores}")
target_compile_definitions(pickora_windows_cores PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
target_link_libraries(pickora_windows_cores PUBLIC user32 advapi32 shell32 ole32 uuid dwmapi version)
target_precompile_headers(pickora_windows_cores PRIVATE <windows.h>)
pickora_warnings(pickora_windows_cores)
