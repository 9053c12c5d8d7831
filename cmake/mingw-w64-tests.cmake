# The unit tests of the Windows build: the same sources, compiled with the
# -posix thread model that GoogleTest needs (std::mutex). The programs that
# users get come from cmake/mingw-w64.cmake and are tested end to end.
#   cmake -S . -B build-win-tests -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-tests.cmake
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
