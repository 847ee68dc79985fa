# Writes a CTest resource spec file listing the processors this process may run
# on (its affinity mask, so `taskset -c 0-3 ctest ...` gives the tests four), as
# resources of type "cpus", one slot each. End-to-end tests ask for a few
# groups of one slot (cmake/Vantorel.cmake), so each gets processors of its
# own. VANTOREL_TEST_PROCESSORS is the most one test asks for: with fewer
# processors than that, each has enough slots for that test to run alone, so
# every test still runs (each also counts as that many ctest -j jobs, so with
# -j at the processor count they do not pile up).
#   cmake -DOUTPUT=processors.json [-DVANTOREL_TEST_PROCESSORS=4] -P tools/processor_resources.cmake
# A test build runs it from its CTestTestfile.cmake (TEST_INCLUDE_FILES, see
# tests/CMakeLists.txt), so every ctest run writes the file afresh for the
# processors it was given, before it reads the file (the test presets name it).
if(NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=file.json -P processor_resources.cmake")
endif()
if(NOT VANTOREL_TEST_PROCESSORS)
  set(VANTOREL_TEST_PROCESSORS 4)
endif()

# "0-3,8,10-11" from the kernel's view of this process; without /proc, the
# machine's processors 0 to N-1.
set(processors "")
if(EXISTS /proc/self/status)
  file(STRINGS /proc/self/status allowed REGEX "^Cpus_allowed_list:")
  string(REGEX REPLACE "^Cpus_allowed_list:[ \t]*" "" allowed "${allowed}")
  string(REPLACE "," ";" ranges "${allowed}")
  foreach(range IN LISTS ranges)
    if(range MATCHES "^([0-9]+)-([0-9]+)$")
      foreach(processor RANGE ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
        list(APPEND processors ${processor})
      endforeach()
    elseif(range MATCHES "^[0-9]+$")
      list(APPEND processors ${range})
    endif()
  endforeach()
endif()
if(processors STREQUAL "")
  cmake_host_system_information(RESULT count QUERY NUMBER_OF_LOGICAL_CORES)
  math(EXPR last "${count} - 1")
  foreach(processor RANGE 0 ${last})
    list(APPEND processors ${processor})
  endforeach()
endif()

# With fewer processors than a test asks for, each has enough slots for one
# test at a time to have them all (ceil(asked / processors)).
list(LENGTH processors count)
set(slots 1)
if(count LESS VANTOREL_TEST_PROCESSORS)
  math(EXPR slots "(${VANTOREL_TEST_PROCESSORS} + ${count} - 1) / ${count}")
endif()
set(entries "")
foreach(processor IN LISTS processors)
  list(APPEND entries "    {\"id\": \"${processor}\", \"slots\": ${slots}}")
endforeach()
list(JOIN entries ",\n" entries)
set(spec "{\n  \"version\": {\"major\": 1, \"minor\": 0},\n  \"local\": [{\"cpus\": [\n${entries}\n  ]}]\n}\n")
# Written only when it changes, and renamed into place, so that a ctest run
# beside this one reads a whole file.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL spec)
  string(RANDOM LENGTH 8 suffix)
  file(WRITE "${OUTPUT}.${suffix}" "${spec}")
  file(RENAME "${OUTPUT}.${suffix}" "${OUTPUT}")
endif()
