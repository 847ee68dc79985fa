# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, for std::thread). The third-party libraries come from the prefix that
# tools/third_party/build.sh prints, passed as VANTOREL_THIRD_PARTY_PREFIX
# (the windows presets take it from the environment variable of that name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

if(NOT VANTOREL_THIRD_PARTY_PREFIX AND DEFINED ENV{VANTOREL_THIRD_PARTY_PREFIX})
  set(VANTOREL_THIRD_PARTY_PREFIX $ENV{VANTOREL_THIRD_PARTY_PREFIX})
endif()
if(NOT VANTOREL_THIRD_PARTY_PREFIX)
  message(FATAL_ERROR "VANTOREL_THIRD_PARTY_PREFIX is not set: run "
    "`tools/third_party/build.sh ${mingw}` and pass the prefix it prints")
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

# One executable without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under wine: CTest starts them through it.
find_program(VANTOREL_WINE NAMES wine64 wine)
if(VANTOREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTOREL_WINE})
endif()
