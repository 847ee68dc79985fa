# The hardening of the Windows build, as the Linux presets have theirs
# (debian-hardening in CMakePresets.json): the strong stack protector and,
# in optimised builds, fortified string and memory functions, both with
# mingw-w64's libssp; and an executable that Windows may load anywhere
# (ASLR, with high-entropy 64-bit addresses) and whose data is never run
# (DEP). binutils 2.40 already sets the three PE flags by default for
# mingw-w64 targets; they are asked for here so that an older linker, or one
# configured otherwise, fails to link rather than leave them out.
# tests/windows/pe_hardening.cmake reads them back from the executable.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>"
  "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:-D_FORTIFY_SOURCE=2>")
add_link_options(-fstack-protector-strong
  LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
