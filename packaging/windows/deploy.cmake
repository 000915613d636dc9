# Lays out the Windows product the way a user receives it, from the build's bundle folder:
# our binaries, the Qt DLLs and the plug-ins the program loads, and mingw's runtime DLLs, all
# stripped. Run as a script:
#   cmake -DBUNDLE=... -DQT_PREFIX=... -DRUNTIME_DIRS="a;b" -DSTRIP=... -DOUT=... -P deploy.cmake
foreach(_var BUNDLE QT_PREFIX RUNTIME_DIRS STRIP OUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "deploy.cmake needs -D${_var}=...")
  endif()
endforeach()

# What the program uses of Qt, as windeployqt would collect it: the modules it links, the
# platform, style, picture and TLS plug-ins it loads.
set(_qt_modules Core Gui Widgets Network)
set(_qt_plugins platforms/qwindows styles/qwindowsvistastyle imageformats/qgif imageformats/qjpeg
  imageformats/qico tls/qschannelbackend)
set(_runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(COPY "${BUNDLE}/" DESTINATION "${OUT}")
foreach(_module ${_qt_modules})
  file(COPY "${QT_PREFIX}/bin/Qt6${_module}.dll" DESTINATION "${OUT}")
endforeach()
foreach(_plugin ${_qt_plugins})
  get_filename_component(_folder "${_plugin}" DIRECTORY)
  file(COPY "${QT_PREFIX}/plugins/${_plugin}.dll" DESTINATION "${OUT}/${_folder}")
endforeach()
foreach(_dll ${_runtime})
  find_file(_found_${_dll} "${_dll}" PATHS ${RUNTIME_DIRS} NO_DEFAULT_PATH)
  if(NOT _found_${_dll})
    message(FATAL_ERROR "mingw's ${_dll} is not in ${RUNTIME_DIRS}")
  endif()
  file(COPY "${_found_${_dll}}" DESTINATION "${OUT}")
endforeach()

# Debug sections are most of mingw's libstdc++ (22 MB of its 24).
file(GLOB_RECURSE _binaries "${OUT}/*.dll" "${OUT}/*.exe")
foreach(_binary ${_binaries})
  execute_process(COMMAND "${STRIP}" --strip-unneeded "${_binary}" RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "Could not strip ${_binary}")
  endif()
endforeach()
