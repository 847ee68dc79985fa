# tools/processor_resources.cmake lists the processors the run may use, and
# CTest accepts the file: with one processor, a test asking for two groups of
# one slot still runs.
#   cmake -DSOURCE_ROOT=... -DWORK=dir -P processor_resources_test.cmake
set(generator ${SOURCE_ROOT}/tools/processor_resources.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs the generator under `taskset -c processors` (all of ours when empty),
# and gives back the ids and slots the file lists.
function(resources_for processors test_processors out_ids out_slots)
  set(command ${CMAKE_COMMAND} -DOUTPUT=${WORK}/resources.json
    -DVANTOREL_TEST_PROCESSORS=${test_processors} -P ${generator})
  if(NOT processors STREQUAL "")
    list(PREPEND command taskset -c ${processors})
  endif()
  file(REMOVE ${WORK}/resources.json)
  execute_process(COMMAND ${command} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed under '${processors}': ${result}")
  endif()
  file(READ ${WORK}/resources.json resources)
  string(JSON major GET "${resources}" version major)
  string(JSON count LENGTH "${resources}" local 0 cpus)
  if(NOT major EQUAL 1 OR count EQUAL 0)
    message(FATAL_ERROR "not a resource file listing processors:\n${resources}")
  endif()
  set(ids "")
  set(slots "")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON id GET "${resources}" local 0 cpus ${index} id)
    string(JSON slot GET "${resources}" local 0 cpus ${index} slots)
    list(APPEND ids ${id})
    list(APPEND slots ${slot})
  endforeach()
  set(${out_ids} "${ids}" PARENT_SCOPE)
  set(${out_slots} "${slots}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: '${actual}', expected '${expected}'")
  endif()
endfunction()

# Every processor of ours, each once, one slot each when there are two or more.
execute_process(COMMAND nproc OUTPUT_VARIABLE available OUTPUT_STRIP_TRAILING_WHITESPACE)
resources_for("" 2 all slots)
list(LENGTH all listed)
list(REMOVE_DUPLICATES all)
list(LENGTH all distinct)
expect("processors listed" "${listed}" "${available}")
expect("distinct processors" "${distinct}" "${available}")
list(GET all 0 first)

# One processor: as many slots as a test asks groups for.
resources_for("${first}" 2 ids slots)
expect("ids under one processor" "${ids}" "${first}")
expect("slots under one processor" "${slots}" "2")
if(available GREATER 1)
  list(GET all 1 second)
  resources_for("${first},${second}" 2 ids slots)
  expect("ids under two processors" "${ids}" "${first};${second}")
  expect("slots under two processors" "${slots}" "1;1")
  resources_for("${first},${second}" 3 ids slots)
  expect("slots when tests ask for three" "${slots}" "2;2")
  resources_for("${first},${second}" 5 ids slots)
  expect("slots when tests ask for five" "${slots}" "3;3")
endif()

# CTest runs a test asking for two processors on a one-processor machine, and
# tells it which processor it got.
resources_for("${first}" 2 ids slots)
file(WRITE ${WORK}/project/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\nproject(processors NONE)\nenable_testing()\n"
  "add_test(NAME given COMMAND \"${CMAKE_COMMAND}\" -E environment)\n"
  "set_tests_properties(given PROPERTIES RESOURCE_GROUPS \"2,cpus:1\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/project/build
  OUTPUT_QUIET RESULT_VARIABLE result)
expect("configuring the sample project" "${result}" "0")
# The resource file named by a test preset, as the project's own presets do.
file(WRITE ${WORK}/project/CMakePresets.json
  "{\"version\": 6, \"configurePresets\": [{\"name\": \"sample\", \"binaryDir\": \"\${sourceDir}/build\"}],\n"
  " \"testPresets\": [{\"name\": \"given\", \"configurePreset\": \"sample\",\n"
  "   \"execution\": {\"resourceSpecFile\": \"${WORK}/resources.json\"}}]}\n")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --preset given -V
  WORKING_DIRECTORY ${WORK}/project OUTPUT_VARIABLE output RESULT_VARIABLE result)
expect("ctest with the one-processor file" "${result}" "0")
if(NOT output MATCHES "CTEST_RESOURCE_GROUP_1_CPUS=id:${first},slots:1")
  message(SEND_ERROR "the test was not given processor ${first}:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
