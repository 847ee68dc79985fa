# Fails when a test preset of PRESETS (a CMakePresets.json) chooses tests by
# name: a test says where it can run with a label or a skip with its reason
# (tests/README.md), so a test added beside others cannot fall outside a
# list of names. Usage: cmake -DPRESETS=CMakePresets.json -P tools/check_test_presets.cmake
if(NOT PRESETS)
  message(FATAL_ERROR "usage: cmake -DPRESETS=FILE -P check_test_presets.cmake")
endif()
file(READ "${PRESETS}" text)
string(JSON count ERROR_VARIABLE missing LENGTH "${text}" testPresets)
if(missing)
  return() # no test presets
endif()
set(found "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${text}" testPresets ${i} name)
    foreach(side include exclude)
      foreach(key name index)
        string(JSON value ERROR_VARIABLE absent GET "${text}" testPresets ${i} filter ${side} ${key})
        if(NOT absent)
          list(APPEND found "test preset ${name}: filter.${side}.${key} (${value})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endif()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "${PRESETS} chooses tests by name or number; give the tests a "
    "label (vantorel_add_test LABELS) or a skip with its reason instead:\n  ${lines}")
endif()
