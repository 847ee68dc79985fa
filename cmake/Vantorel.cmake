# Shared helpers for the project's targets.

# Strict warnings on our own code only (third-party headers are included as
# SYSTEM). They stop the build in the presets and in CI, which set
# VANTOREL_WARNINGS_AS_ERRORS; a plain build with another compiler or another
# optimisation level (a packager's, a user's) shows them and goes on.
option(VANTOREL_WARNINGS_AS_ERRORS "Make the warnings on the project's code errors" OFF)
function(vantorel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VANTOREL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Adds every CMakeLists.txt-bearing subdirectory of the current directory, so that
# several people can add folders without editing one shared list.
function(vantorel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# How many processors of its own each end-to-end test's programs run on, when
# CTest hands out processors (tools/processor_resources.cmake). Two: the
# program's main thread on one, Mesa's second drawing thread, the X server and
# the harness's tools on the other. Most of these tests spend their time
# waiting on the X server or on a clock, so more of them side by side finishes
# the pass sooner than more processors each.
set(VANTOREL_TEST_PROCESSORS 2 CACHE STRING
  "Processors each end-to-end test is given when tests run side by side")

# vantorel_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [DISPLAY] [SHOWS_WINDOWS]
#                   [OWN_PROCESSORS] [PROCESSORS n] [SECONDS n])
# A GoogleTest executable registered with CTest, of the sources not named for
# another target. DISPLAY marks tests that need an
# X display (the test command provides one under Xvfb when none is set);
# SHOWS_WINDOWS marks display tests that show windows and depend on which one
# has the focus, so they take turns on the shared display. Tests labelled e2e,
# and those marked OWN_PROCESSORS, ask CTest for VANTOREL_TEST_PROCESSORS
# processors of their own, or PROCESSORS (tests/e2e/test_processors.h binds
# to them); the largest number asked sizes the resource file (tests/).
# NOT_SHUFFLED "why" keeps a program whose cases cannot yet share one process
# out of tools/run_shuffled.sh (the reason is printed there): a fault to mend,
# not a place to stay.
# SECONDS is about how long each of its tests takes (end-to-end tests: 20 by
# default): ctest starts the longest first when it has no timings of its own
# yet (a fresh build), so they do not end the run alone.
function(vantorel_add_test)
  cmake_parse_arguments(T "DISPLAY;SHOWS_WINDOWS;OWN_PROCESSORS" "NAME;PROCESSORS;SECONDS;NOT_SHUFFLED"
    "SOURCES;LIBS;LABELS" ${ARGN})
  if(VANTOREL_FUZZ)
    return()
  endif()
  if(EMSCRIPTEN AND (T_DISPLAY OR T_SHOWS_WINDOWS OR "e2e" IN_LIST T_LABELS))
    return() # node has no display; tests/web runs the page in a browser
  endif()
  # Cross-built for Windows, the tests that need a display and the end-to-end
  # tests are left to the native build, which drives the Windows program
  # itself (tests/windows).
  if(WIN32 AND (T_DISPLAY OR "e2e" IN_LIST T_LABELS))
    return()
  endif()
  vantorel_keep_this_targets_files(T_SOURCES)
  add_executable(${T_NAME} ${T_SOURCES})
  vantorel_warnings(${T_NAME})
  if(EMSCRIPTEN)
    # Under node, with the real file system (NODERAWFS) and the exit code of main.
    # Linked at -O1: the objects are the build's own (-O3), but the link-time
    # optimisation of the whole module (binaryen's, about 6 s a test program
    # against 0.4 s) is left to the page, which is what users run.
    target_link_options(${T_NAME} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -O1)
  endif()
  # The program's layers top down, ahead of the platform implementation they call.
  list(TRANSFORM T_LIBS REPLACE "^vantorel_program$" "${VANTOREL_PROGRAM_LIBRARIES}")
  # Every test may make its files in a ScratchFolder (tests/support).
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vantorel_scratch_folder
    GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    VANTOREL_SOURCE_ROOT="${VANTOREL_SOURCE_ROOT}"
    VANTOREL_BINARY_ROOT="${CMAKE_BINARY_DIR}")
  set(labels ${T_LABELS})
  if(T_DISPLAY)
    list(APPEND labels display)
  endif()
  if(NOT labels)
    set(labels logic)
  endif()
  # The program binds its main thread to the lowest processor it may use, so
  # two programs started side by side on the same processors would share one
  # and miss each other's key presses: each end-to-end test gets processors of
  # its own, one slot on each of VANTOREL_TEST_PROCESSORS processors, and
  # counts as that many of ctest's -j jobs.
  set(sharing "")
  if("e2e" IN_LIST labels OR T_OWN_PROCESSORS OR T_PROCESSORS)
    if(NOT T_PROCESSORS)
      set(T_PROCESSORS ${VANTOREL_TEST_PROCESSORS})
    endif()
    set(sharing RESOURCE_GROUPS "${T_PROCESSORS},cpus:1" PROCESSORS ${T_PROCESSORS})
    get_property(largest GLOBAL PROPERTY VANTOREL_LARGEST_PROCESSOR_ASK)
    if(NOT largest OR T_PROCESSORS GREATER largest)
      set_property(GLOBAL PROPERTY VANTOREL_LARGEST_PROCESSOR_ASK ${T_PROCESSORS})
    endif()
  endif()
  if(T_SHOWS_WINDOWS)
    list(APPEND sharing RESOURCE_LOCK shared_display_focus)
  endif()
  if(NOT T_SECONDS AND "e2e" IN_LIST labels)
    set(T_SECONDS 20)
  endif()
  if(T_SECONDS)
    list(APPEND sharing COST ${T_SECONDS})
  endif()
  set(discovery "")
  if(CMAKE_CROSSCOMPILING)
    # Cross-built tests are listed through the emulator (wine) when CTest
    # runs, not after each link.
    set(discovery DISCOVERY_MODE PRE_TEST)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${VANTOREL_SOURCE_ROOT}
    PROPERTIES ${sharing}
    DISCOVERY_TIMEOUT 60 ${discovery})
  # The labels are set on the cases found, after the discovery's own file:
  # a list of several does not pass whole through the discovery's properties.
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${label_file} "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  # The list of test programs for tools/run_shuffled.sh: path and labels.
  set(kind together)
  if(T_SHOWS_WINDOWS)
    set(kind alone)
  endif()
  if(T_NOT_SHUFFLED)
    set(kind unshuffled) # the reason is in the folder's CMakeLists.txt
  endif()
  string(REPLACE ";" "," label_text "${labels}")
  set_property(GLOBAL APPEND PROPERTY VANTOREL_TEST_PROGRAMS
    "$<TARGET_FILE:${T_NAME}> ${kind} ${label_text} ${T_NOT_SHUFFLED}")
endfunction()

# Writes <build>/test_programs.txt, every test program registered with its
# labels, one a line ("PATH together|alone LABEL,LABEL"), for
# tools/run_shuffled.sh. Called once the whole project is configured.
function(vantorel_write_test_programs)
  get_property(programs GLOBAL PROPERTY VANTOREL_TEST_PROGRAMS)
  list(JOIN programs "\n" programs)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test_programs.txt CONTENT "${programs}\n")
endfunction()

# vantorel_add_fuzzer(NAME name SOURCES ... LIBS ... SEEDS dir-or-file ... [MAX_LEN bytes]
#                     [SECONDS n])
# A libFuzzer target, built only in the fuzz preset. Its CTest entry runs it briefly
# over a fresh copy of its seeds; `./setup.sh fuzz MINUTES` runs every target
# longer, from the description written to fuzzers/NAME.txt in the build folder.
# MAX_LEN (default 65536) bounds the inputs, longer seeds are cut to it.
function(vantorel_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SECONDS;MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT VANTOREL_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 65536)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  vantorel_warnings(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${F_NAME})
  add_test(NAME ${F_NAME}
    COMMAND ${CMAKE_COMMAND}
      -DFUZZER=$<TARGET_FILE:${F_NAME}>
      -DCORPUS=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus
      "-DSEEDS=${F_SEEDS}"
      -DSECONDS=${F_SECONDS}
      -DMAX_LEN=${F_MAX_LEN}
      -P ${VANTOREL_SOURCE_ROOT}/cmake/RunFuzzer.cmake)
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 600)
  set(seed_lines ${F_SEEDS})
  list(TRANSFORM seed_lines PREPEND "seed ")
  list(JOIN seed_lines "\n" seed_lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers/${F_NAME}.txt
    CONTENT "binary $<TARGET_FILE:${F_NAME}>\nmax_len ${F_MAX_LEN}\n${seed_lines}\n")
endfunction()

# What differs between targets lives in files named for the target
# (foo_windows.cpp, foo_posix.cpp, foo_linux.cpp, foo_web.cpp; foo_desktop.cpp
# for Linux and Windows alike, against the browser; their tests
# foo_windows_test.cpp ...). Each target builds the files named for it, and
# none named for another. The browser's C library is POSIX's.
set(VANTOREL_FILE_TARGETS windows posix linux web desktop)
if(WIN32)
  set(VANTOREL_THIS_TARGET windows desktop)
elseif(EMSCRIPTEN)
  set(VANTOREL_THIS_TARGET web posix)
else()
  set(VANTOREL_THIS_TARGET posix linux desktop)
endif()

# Removes from the list variable LIST_VAR the files named for other targets.
function(vantorel_keep_this_targets_files list_var)
  set(kept "")
  foreach(file ${${list_var}})
    get_filename_component(stem ${file} NAME_WE)
    set(keep ON)
    foreach(name ${VANTOREL_FILE_TARGETS})
      if(stem MATCHES "_${name}(_test)?$" AND NOT name IN_LIST VANTOREL_THIS_TARGET)
        set(keep OFF)
      endif()
    endforeach()
    if(keep)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()

# vantorel_library(NAME name [LIBS ...] [EXCLUDE file ...])
# A static library of every .cpp in the current folder but the excluded ones and
# those named for another target (an interface library while the folder has
# none yet), with the repository root on the include path.
function(vantorel_library)
  cmake_parse_arguments(L "" "NAME" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vantorel_keep_this_targets_files(sources)
  foreach(e ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${e})
  endforeach()
  if(sources)
    add_library(${L_NAME} STATIC ${sources})
    vantorel_warnings(${L_NAME})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${L_NAME} INTERFACE ${L_LIBS})
  endif()
endfunction()
