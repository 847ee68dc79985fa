# cmake -DDOC=docs/architecture.md -DEXPECTED="app -> input, render|..." -P CheckLayerPicture.cmake
# Fails unless the lines between "<!-- layers begin -->" and "<!-- layers end -->"
# in DOC are exactly the EXPECTED lines (separated by "|"), in order, leading
# spaces aside: the picture of the layers in the documentation is the one the
# build's targets give.
cmake_minimum_required(VERSION 3.25)

file(READ ${DOC} text)
string(FIND "${text}" "<!-- layers begin -->" begin)
string(FIND "${text}" "<!-- layers end -->" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "${DOC}: no <!-- layers begin --> ... <!-- layers end --> block")
endif()
math(EXPR begin "${begin} + 21")
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${text}" ${begin} ${length} block)
string(REPLACE "\n" ";" lines "${block}")
set(found "")
foreach(line ${lines})
  string(STRIP "${line}" line)
  if(line AND NOT line MATCHES "^```")
    list(APPEND found "${line}")
  endif()
endforeach()
string(REPLACE "|" ";" expected "${EXPECTED}")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n    " want "${expected}")
  string(REPLACE ";" "\n    " have "${found}")
  message(FATAL_ERROR "${DOC}: the layers block says\n    ${have}\nbut the targets link\n    ${want}")
endif()
message(STATUS "${DOC} draws the layers the targets link")
