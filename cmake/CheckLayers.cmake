# cmake -DROOT=dir -DLAYERS=app,input,... -DALLOWED_app=input/,render/,... ... -P CheckLayers.cmake
# Fails when a file of a layer's folder includes a project header that its
# library does not link: every quoted include must start with one of the
# folder's allowed prefixes (its own folder always is one). A prefix ending in
# "/" admits a whole folder; "platform/*.h" admits only the headers at the top
# of platform/, the interfaces, not their implementations.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" layers "${LAYERS}")
set(violations "")
foreach(layer ${layers})
  string(REPLACE "," ";" allowed "${layer}/,${ALLOWED_${layer}}")
  file(GLOB files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      set(ok FALSE)
      foreach(prefix ${allowed})
        if(prefix STREQUAL "platform/*.h")
          if(header MATCHES "^platform/[^/]+\\.h$")
            set(ok TRUE)
          endif()
        else()
          string(FIND "${header}" "${prefix}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH where ${ROOT} ${file})
        string(APPEND violations "  ${where}: #include \"${header}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layers (a layer includes only what its library links):\n${violations}")
endif()
message(STATUS "Every include of ${LAYERS} follows the layers")
