# Cross build for 32-bit Windows (i386) with Debian's mingw-w64
# (g++-mingw-w64-i686):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# One 32-bit program serves every Windows from 95 to 11. The -win32 thread
# model links no winpthreads, which imports functions that Windows 95 to Me
# lack (GetTickCount64 and others).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The tools that read the built programs.
set(TEMBO_OBJDUMP i686-w64-mingw32-objdump)
# Tests of the cross build run under Wine (Debian's wine32:i386).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
