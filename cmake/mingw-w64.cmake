# Cross-compiles tq.exe with Debian's MinGW-w64 compilers. TQ_MINGW_ARCH picks the target:
# i686 (the 32-bit console program) or x86_64. The "-posix" compilers are used because
# std::thread needs their thread model.
set(TQ_MINGW_ARCH "x86_64" CACHE STRING "MinGW-w64 target: i686 or x86_64")
set_property(CACHE TQ_MINGW_ARCH PROPERTY STRINGS i686 x86_64)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TQ_MINGW_ARCH})
set(TQ_MINGW_TRIPLE ${TQ_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${TQ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TQ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TQ_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TQ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built tests run under wine (a private prefix is the caller's business).
find_program(TQ_WINE NAMES wine)
if(TQ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TQ_WINE})
endif()
