# Cross-compiles for Windows x86-64 with Debian's mingw-w64 (GCC, posix thread model, so std::thread and
# std::mutex work as on Linux). Everything is linked statically, so the built programs and the plug-in
# need no DLL beyond Windows' own. Programs built here run through wine64 (tests, discovery).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TUBRIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TUBRIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TUBRIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TUBRIX_MINGW_TRIPLE}-windres)

# Only mingw's own headers and libraries; never the build machine's (glibc's headers shadow mingw's).
set(CMAKE_FIND_ROOT_PATH /usr/${TUBRIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

find_program(TUBRIX_WINE64 wine64 PATHS /usr/lib/wine /usr/bin NO_DEFAULT_PATH)
if(TUBRIX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TUBRIX_WINE64}")
endif()
