# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, for std::thread). The third-party libraries come from the prefix that
# tools/third_party/build.sh prints: VANTOREL_THIRD_PARTY_PREFIX (a cache or
# environment variable), by default the script's own default prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

# The prefix: the cache variable, else the environment variable, else where
# the script puts it by default.
if(NOT VANTOREL_THIRD_PARTY_PREFIX AND DEFINED ENV{VANTOREL_THIRD_PARTY_PREFIX})
  set(VANTOREL_THIRD_PARTY_PREFIX $ENV{VANTOREL_THIRD_PARTY_PREFIX})
endif()
if(NOT VANTOREL_THIRD_PARTY_PREFIX)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(VANTOREL_THIRD_PARTY_PREFIX $ENV{XDG_CACHE_HOME}/vantorel/third_party/${mingw})
  else()
    set(VANTOREL_THIRD_PARTY_PREFIX $ENV{HOME}/.cache/vantorel/third_party/${mingw})
  endif()
endif()
if(NOT EXISTS ${VANTOREL_THIRD_PARTY_PREFIX}/lib/pkgconfig/sdl2.pc)
  message(FATAL_ERROR "No third-party libraries in ${VANTOREL_THIRD_PARTY_PREFIX}: run "
    "`bash tools/third_party/build.sh ${mingw}` (./setup.sh windows does)")
endif()
# Kept for try_compile projects, which see only the variables named here.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOREL_THIRD_PARTY_PREFIX)

# Headers and libraries from mingw-w64's sysroot and the prefix only; programs
# (pkg-config, the generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${VANTOREL_THIRD_PARTY_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files and mingw-w64's zlib, never the
# build machine's. The libraries are static, so their own dependencies
# (SDL2's Windows libraries) come from the Libs.private lines.
set(ENV{PKG_CONFIG_LIBDIR} "${VANTOREL_THIRD_PARTY_PREFIX}/lib/pkgconfig:/usr/${mingw}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)

# mingw-w64's zlib (libz-mingw-w64-dev) has a DLL and a static library: the
# static one, like every other library here.
set(ZLIB_USE_STATIC_LIBS ON)

# One executable without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under wine: CTest starts them through it, by a script that starts
# a program again when wine failed before it ran (tools/windows).
find_program(VANTOREL_WINE NAMES wine64 wine)
if(VANTOREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    bash ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine_test_program.sh ${VANTOREL_WINE})
endif()
