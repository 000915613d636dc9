# Cross-compiling Qt (and what links against it) for 64-bit Windows with Debian's mingw-w64.
# The "-posix" compilers give std::thread and std::mutex. Unlike the project's Qt-free cross build,
# nothing is linked with -static: Qt is shipped as DLLs beside the mingw runtime DLLs.
# build-qt.sh copies this file into the Qt prefix and builds Qt with that copy, so the path that the
# installed qt.toolchain.cmake records stays valid wherever the prefix is reused.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
# The LTO-aware archivers of the same compiler version.
set(CMAKE_AR ${_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-gcc-ranlib-posix CACHE FILEPATH "")
# Libraries come from the mingw sysroot and, when this file sits in a Qt prefix, from that prefix:
# a root lets -DCMAKE_PREFIX_PATH=<prefix> find Qt6 and QCoro6 with package lookups kept ONLY.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/lib/cmake/Qt6")
  list(APPEND CMAKE_FIND_ROOT_PATH "${CMAKE_CURRENT_LIST_DIR}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
