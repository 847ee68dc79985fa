# Writes a CTest resource spec file listing the processors this process may run
# on (its affinity mask, so `taskset -c 0-3 ctest ...` gives the tests four), as
# resources of type "cpus", one slot each. End-to-end tests ask for
# VANTOREL_TEST_PROCESSORS groups of one slot (cmake/Vantorel.cmake), so each
# gets processors of its own; with fewer processors than that, each processor
# has as many slots, so every test can still run (the tests then share).
#   cmake -DOUTPUT=processors.json [-DVANTOREL_TEST_PROCESSORS=2] -P tools/processor_resources.cmake
# A build's CTestTestfile.cmake includes it with OUTPUT set (TEST_INCLUDE_FILES),
# so every ctest run writes the file afresh for the processors it was given,
# before it reads the file (the test presets name it).
if(NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=file.json -P processor_resources.cmake")
endif()
if(NOT VANTOREL_TEST_PROCESSORS)
  set(VANTOREL_TEST_PROCESSORS 2)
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

list(LENGTH processors count)
set(slots 1)
if(count LESS VANTOREL_TEST_PROCESSORS)
  set(slots ${VANTOREL_TEST_PROCESSORS})
endif()
set(entries "")
foreach(processor IN LISTS processors)
  list(APPEND entries "    {\"id\": \"${processor}\", \"slots\": ${slots}}")
endforeach()
list(JOIN entries ",\n" entries)
set(spec "{\n  \"version\": {\"major\": 1, \"minor\": 0},\n  \"local\": [{\"cpus\": [\n${entries}\n  ]}]\n}\n")
# Written only when it changes, so that concurrent runs read a whole file.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL spec)
  file(WRITE "${OUTPUT}.partial" "${spec}")
  file(RENAME "${OUTPUT}.partial" "${OUTPUT}")
endif()
