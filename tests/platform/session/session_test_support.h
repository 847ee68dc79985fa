#pragma once
// Small helpers for the session tests: a fresh file path, a header, a file's
// bytes, and a file written with the writer from a list of frames.
#include "platform/session/session_writer.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace session_test {

// A path in the test program's scratch folder, named for the running test.
inline std::string tempPath(const char* suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
        c = c == '/' ? '_' : c; // parameterised tests are named "Suite/0"
    }
    return (programScratchFolder() / (name + suffix)).string();
}

inline session::FileHeader header() {
    session::FileHeader h;
    h.formatVersion = session::formatVersion;
    h.clientWidth = 640;
    h.clientHeight = 360;
    h.screenWidth = 1280;
    h.screenHeight = 720;
    h.contentFingerprint = 0x0123456789ABCDEFull;
    std::snprintf(h.programVersion, sizeof h.programVersion, "%s", "9.8");
    return h;
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace session_test
