# Cross-builds for 64-bit Windows with mingw-w64, posix thread model (the
# win32 model lacks std::thread and std::mutex, which GoogleTest needs).
# Everything is linked statically, so tagmix.exe runs with no DLL beside it.
# The tests run under wine (cmake/wine.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAGMIX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAGMIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAGMIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAGMIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAGMIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
