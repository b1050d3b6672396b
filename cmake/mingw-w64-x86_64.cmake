# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers: std::thread needs the POSIX thread model).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DGRIMVALE_WINDOWS_PREFIX=<libraries>
# GRIMVALE_WINDOWS_PREFIX is where scripts/build-windows.sh installs the
# libraries it builds from Debian's sources (SDL2 and the rest); the game's
# build finds them there, and only there, through pkg-config.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GRIMVALE_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${GRIMVALE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRIMVALE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${GRIMVALE_MINGW}-windres)
set(CMAKE_AR ${GRIMVALE_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${GRIMVALE_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# The try-compile projects CMake makes see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GRIMVALE_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${GRIMVALE_MINGW})
if(GRIMVALE_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${GRIMVALE_WINDOWS_PREFIX})
  # Static libraries: their own dependencies come from Libs.private.
  set(ENV{PKG_CONFIG_LIBDIR} ${GRIMVALE_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(PKG_CONFIG_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/pkg-config-static CACHE FILEPATH "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
