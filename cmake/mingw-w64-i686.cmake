# Cross-compiles the plug-in for 32-bit Windows with MinGW-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Debian packages: g++-mingw-w64-i686 (brings binutils-mingw-w64-i686, with
# windres and objdump, and mingw-w64-i686-dev, with the Windows headers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(MS3DEXPORT_MINGW_TRIPLET i686-w64-mingw32)
# The win32 thread model needs no winpthread at run time.
find_program(CMAKE_C_COMPILER NAMES ${MS3DEXPORT_MINGW_TRIPLET}-gcc-win32 ${MS3DEXPORT_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MS3DEXPORT_MINGW_TRIPLET}-g++-win32 ${MS3DEXPORT_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MS3DEXPORT_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${MS3DEXPORT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
