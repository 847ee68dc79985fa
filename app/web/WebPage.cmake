# The page of the browser build, in the build folder's top: index.html (ours,
# from this folder), vantorel.js and vantorel.wasm (the program), and
# vantorel.data (Content/ as /Content, and the font's two faces as /fonts,
# preloaded before the program starts).
#
# The program's message loop stays as it is on the desktop: ASYNCIFY lets it
# give the browser its turn where SDL does (after each present, and while it
# waits for messages), so the page draws, takes input and stays responsive.
set(font_folder /usr/share/fonts/truetype/liberation2)
foreach(face LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
  if(NOT EXISTS ${font_folder}/${face})
    message(FATAL_ERROR "${font_folder}/${face} is missing: install fonts-liberation2")
  endif()
endforeach()
set_target_properties(vantorel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX .js)
target_link_options(vantorel PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864
  "SHELL:--preload-file ${VANTOREL_SOURCE_ROOT}/Content@/Content"
  "SHELL:--exclude-file *.md"
  "SHELL:--preload-file ${font_folder}/LiberationSans-Regular.ttf@/fonts/LiberationSans-Regular.ttf"
  "SHELL:--preload-file ${font_folder}/LiberationSans-Bold.ttf@/fonts/LiberationSans-Bold.ttf")
# A change of content repackages the data.
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${VANTOREL_SOURCE_ROOT}/Content/*)
set_property(TARGET vantorel APPEND PROPERTY LINK_DEPENDS ${content_files})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
          ${CMAKE_BINARY_DIR}/index.html
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  VERBATIM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/session.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/session.js
          ${CMAKE_BINARY_DIR}/session.js
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/session.js
  VERBATIM)
add_custom_target(vantorel_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html
                  ${CMAKE_BINARY_DIR}/session.js vantorel)
