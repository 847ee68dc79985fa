# The page of the browser build, in the build folder's top: index.html and
# page_*.js (ours, from this folder), vantorel.js and vantorel.wasm (the
# program), vantorel.data (Content/ as /Content, and the font's two faces as
# /fonts, preloaded before the program starts), page_files.json (their sizes)
# and each file's .gz and .br.
#
# The program's message loop stays as it is on the desktop: ASYNCIFY lets it
# give the browser its turn after each present, until the next animation frame
# (platform/gl/presented_frame_web.cpp), and where SDL does while it waits for
# messages, so the page draws once per animation frame, takes input and stays
# responsive.
set(font_folder /usr/share/fonts/truetype/liberation2)
foreach(face LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
  if(NOT EXISTS ${font_folder}/${face})
    message(FATAL_ERROR "${font_folder}/${face} is missing: install fonts-liberation2")
  endif()
endforeach()
set_target_properties(vantorel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX .js)
target_link_options(vantorel PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=['waitForAnimationFrame']"
  -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864
  "SHELL:--preload-file ${VANTOREL_SOURCE_ROOT}/Content@/Content"
  "SHELL:--exclude-file *.md"
  "SHELL:--preload-file ${font_folder}/LiberationSans-Regular.ttf@/fonts/LiberationSans-Regular.ttf"
  "SHELL:--preload-file ${font_folder}/LiberationSans-Bold.ttf@/fonts/LiberationSans-Bold.ttf")
# A change of content repackages the data.
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${VANTOREL_SOURCE_ROOT}/Content/*)
set_property(TARGET vantorel APPEND PROPERTY LINK_DEPENDS ${content_files})
# The page's own files beside the program's.
set(page_sources index.html page_canvas.js session.js page_loading.js page_endings.js page_touch.js page_touch.css)
set(page_outputs "")
foreach(name ${page_sources})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${name} ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${name}
    VERBATIM)
  list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${name})
endforeach()

# page_files.json: the program's files and their sizes, the loading bar's
# total and its check that each arrived whole (page_loading.js).
set(program_files ${CMAKE_BINARY_DIR}/vantorel.js ${CMAKE_BINARY_DIR}/vantorel.wasm
                  ${CMAKE_BINARY_DIR}/vantorel.data)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page_files.json
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/page_files.json "-DFILES=${program_files}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/web/PageFiles.cmake
  DEPENDS vantorel $<TARGET_FILE:vantorel> ${CMAKE_CURRENT_SOURCE_DIR}/web/PageFiles.cmake
  VERBATIM)
list(APPEND page_outputs ${CMAKE_BINARY_DIR}/page_files.json)

# Every file of the page also compressed, gzip and brotli (where Debian's
# brotli is installed), for a server that sends a file's compressed form to a
# browser that accepts it (tools/page_server, ./setup.sh web). Both give the
# compressed file its source's time; it is touched, so it counts as newer.
find_program(VANTOREL_GZIP gzip REQUIRED)
find_program(VANTOREL_BROTLI brotli)
if(NOT VANTOREL_BROTLI)
  message(STATUS "brotli not found: the page is precompressed with gzip only")
endif()
foreach(file ${page_outputs} ${program_files})
  set(depends ${file})
  if(file IN_LIST program_files)
    set(depends vantorel $<TARGET_FILE:vantorel>)
  endif()
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${VANTOREL_GZIP} -9 -n -k -f ${file}
    COMMAND ${CMAKE_COMMAND} -E touch ${file}.gz
    DEPENDS ${depends}
    VERBATIM)
  list(APPEND page_outputs ${file}.gz)
  if(VANTOREL_BROTLI)
    add_custom_command(OUTPUT ${file}.br
      COMMAND ${VANTOREL_BROTLI} -q 11 -k -f ${file}
      COMMAND ${CMAKE_COMMAND} -E touch ${file}.br
      DEPENDS ${depends}
      VERBATIM)
    list(APPEND page_outputs ${file}.br)
  endif()
endforeach()
add_custom_target(vantorel_page ALL DEPENDS ${page_outputs} vantorel)
