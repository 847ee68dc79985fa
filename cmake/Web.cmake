# The browser build (emscripten): what the desktop takes from Debian's
# packages comes from the third-party prefix that
# tools/third_party/build.sh wasm32-emscripten makes (SDL2, FreeType, zlib,
# built from Debian's source packages). The targets keep the desktop's names
# (PkgConfig::SDL2, PkgConfig::FREETYPE, ZLIB::ZLIB) so the folders' link
# lines are the same on both; libepoxy and fontconfig have no part here (the
# GL names come from emscripten, the font from the page's files).
set(VANTOREL_THIRD_PARTY_PREFIX "$ENV{HOME}/.cache/vantorel/third_party/wasm32-emscripten" CACHE PATH
  "Prefix of the libraries built for the browser (tools/third_party/build.sh wasm32-emscripten)")
if(NOT EXISTS "${VANTOREL_THIRD_PARTY_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No SDL2 built for the browser under VANTOREL_THIRD_PARTY_PREFIX "
    "('${VANTOREL_THIRD_PARTY_PREFIX}'): run tools/third_party/build.sh wasm32-emscripten "
    "(./setup.sh web does) and pass the prefix it prints.")
endif()

function(vantorel_web_library name library)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${VANTOREL_THIRD_PARTY_PREFIX}/lib/${library}
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
vantorel_web_library(PkgConfig::SDL2 libSDL2.a
  ${VANTOREL_THIRD_PARTY_PREFIX}/include/SDL2 ${VANTOREL_THIRD_PARTY_PREFIX}/include)
vantorel_web_library(PkgConfig::FREETYPE libfreetype.a ${VANTOREL_THIRD_PARTY_PREFIX}/include/freetype2)
vantorel_web_library(ZLIB::ZLIB libz.a ${VANTOREL_THIRD_PARTY_PREFIX}/include)

# WebGL 2 only; C++ exceptions on (the program's code catches bad_alloc and
# parse failures); memory grows as content loads.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1)

if(BUILD_TESTING)
  # GoogleTest built for the browser by the same script. The tests run under
  # node with the real file system, from the repository root as on the desktop
  # (vantorel_add_test links them so); the page built beside them is the
  # web build's own.
  list(APPEND CMAKE_FIND_ROOT_PATH ${VANTOREL_THIRD_PARTY_PREFIX})
  find_package(GTest REQUIRED)
endif()
