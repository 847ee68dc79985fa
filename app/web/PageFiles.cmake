# Writes OUTPUT, the page's list of the program's files with their sizes in
# bytes: {"sizes": {"vantorel.js": N, ...}}. FILES: the files, ;-separated.
set(entries "")
foreach(file ${FILES})
  file(SIZE ${file} bytes)
  get_filename_component(name ${file} NAME)
  list(APPEND entries "\"${name}\": ${bytes}")
endforeach()
list(JOIN entries ", " joined)
file(WRITE ${OUTPUT}.new "{\"sizes\": {${joined}}}\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
