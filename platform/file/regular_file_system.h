#pragma once
// What readRegularFile asks of the operating system, for regular_file.cpp (the
// steps every target takes alike) and the target's own regular_file_*.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

namespace regular_file_system {

constexpr std::intptr_t closedFile = -1;

// Opens path for reading when it names a regular file, without waiting on
// what it names, and gives its size; else closedFile, and why in one line
// naming the path.
std::intptr_t openRegular(const char* path, std::uint64_t& size, std::string& why);
// Reads up to count bytes; 0 at the end of the file or on an error.
std::size_t readSome(std::intptr_t file, std::uint8_t* bytes, std::size_t count);
void closeFile(std::intptr_t file);

} // namespace regular_file_system
