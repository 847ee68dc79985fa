// The draw list's file: what is saved reads back the same, and a file that is
// cut short, of another version or pointing outside itself is refused with
// its reason, never read past its end.
#include "platform/draw_list/draw_list.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace draw_list;

// The same name gives the same path within this program, so a test that needs two files at once
// passes two different names, as the round trip does with first and second.
std::string tempPath(const std::string& name) {
    return (programScratchFolder() / name).string();
}

// Binary mode keeps the bytes exactly as stored, which the byte comparison and the cuts by length
// depend on. A file that can't be opened comes back as an empty string, not as an error.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncating matters because the cut test writes to one path again and again, and no tail of
// earlier content may remain. The stream is a temporary, so it is flushed and closed at the end of
// the statement, before the caller loads the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One frame: a clear, a buffer write, an indexed draw with a texture, a present.
DrawList smallList() {
    DrawList d;
    d.windowWidth = 640;
    d.windowHeight = 360;
    d.clipOrigin = 0x8CA1;
    d.clipDepthMode = 0x935F;
    Program p;
    p.shaders = {{0x8B31, "void main() {}"}, {0x8B30, "out vec4 c; void main() {}"}};
    p.attributes = {{"position", 0}};
    p.uniforms = {{"world", 0x8B5C, 16}, {"colorMap", 0x8B5E, 1}};
    // Must equal the sum of the uniforms' word counts, here 16 for world plus 1 for colorMap. A
    // total of 16 is one of the damaged cases below.
    p.uniformWords = 17;
    d.programs = {p};
    Texture t;
    t.internalFormat = 0x8058;
    t.format = 0x1908;
    t.type = 0x1401;
    // Each level holds width times height times four bytes: 2 x 2 x 4 = 16, then 1 x 1 x 4 = 4.
    // The second level's bytes all differ, so a change in their order would show.
    t.levels = {{2, 2, std::vector<std::uint8_t>(16, 7)}, {1, 1, {1, 2, 3, 4}}};
    t.swizzle = {1, 2, 3, 4};
    d.textures = {t};
    d.samplers = {Sampler{0x2703, 0x2601, 0x2901, 0x2901, 0x2901, -1000, 1000, 0, 16}};
    // Two buffers make 0 and 1 the valid indices, so the damaged cases use 2 as the first one out
    // of range. Buffer 0's size of 48 is the limit for the write below.
    d.buffers = {{std::vector<std::uint8_t>(48, 1)}, {std::vector<std::uint8_t>(12, 0)}};
    VertexLayout layout;
    layout.elementBuffer = 1;
    layout.attributes[0] = {true, 0, 3, 0x1406, false, 12, 0};
    d.layouts = {layout};
    d.targets = {{640, 360, 4, 0x8058, 0x88F0}};
    RasterState r;
    r.depthTest = true;
    r.viewport = {0, 0, 640, 360};
    d.states = {r};
    // Exactly the 17 words that the one program needs, with none to spare: a draw starting at word
    // 1 would need 18.
    d.words.assign(17, 0);
    d.units = {{0, 0, 0}};
    d.bytes = {9, 9, 9, 9};
    Command clear;
    clear.kind = CommandKind::Clear;
    clear.target = 0;
    clear.state = 0;
    clear.clearMask = 0x4100;
    Command write;
    write.kind = CommandKind::BufferWrite;
    write.buffer = 0;
    // The write covers bytes 8 to 11 of buffer 0 and uses all four of the list's bytes, so moving
    // its data offset to 1 already runs past them.
    write.writeOffset = 8;
    write.dataBytes = 4;
    // No kind is set here, so this command relies on the default kind of Command.
    Command draw;
    draw.target = 0;
    draw.state = 0;
    draw.program = 0;
    draw.layout = 0;
    draw.mode = 4;
    draw.indexed = true;
    draw.indexType = 0x1405;
    draw.count = 3;
    draw.unitCount = 1;
    Command present;
    present.kind = CommandKind::Present;
    present.width = 640;
    present.height = 360;
    // The damaged cases pick commands by position: 0 clear, 1 write, 2 draw, 3 present. Changing
    // this order means changing those cases too.
    d.commands = {clear, write, draw, present};
    return d;
}

TEST(DrawListFile, WhatIsSavedReadsBackTheSame) {
    const std::string first = tempPath("first"), second = tempPath("second");
    std::string error;
    ASSERT_TRUE(saveDrawList(smallList(), first.c_str(), &error)) << error;
    DrawList read;
    ASSERT_TRUE(loadDrawList(first.c_str(), &read, &error)) << error;
    EXPECT_EQ(frameCount(read), 1u);
    EXPECT_EQ(read.programs[0].shaders[1].source, "out vec4 c; void main() {}");
    EXPECT_EQ(read.textures[0].levels[1].data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(read.layouts[0], smallList().layouts[0]);
    EXPECT_EQ(read.states[0], smallList().states[0]);
    ASSERT_TRUE(saveDrawList(read, second.c_str(), &error)) << error;
    // Saving the loaded list again and comparing the bytes covers every field that reaches the
    // file, including those without a check of their own above.
    EXPECT_EQ(fileBytes(second), fileBytes(first));
}

// Tries each prefix, from the empty file to the one lacking only its last byte, so a cut inside
// any field or count is covered.
TEST(DrawListFile, EveryCutOfTheFileIsRefused) {
    const std::string path = tempPath("whole"), cut = tempPath("cut");
    std::string error;
    ASSERT_TRUE(saveDrawList(smallList(), path.c_str(), &error)) << error;
    const std::string whole = fileBytes(path);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        writeFile(cut, whole.substr(0, length));
        DrawList read;
        // Without this, a message left from the previous length would satisfy the check that this
        // refusal gave a reason.
        error.clear();
        EXPECT_FALSE(loadDrawList(cut.c_str(), &read, &error)) << "cut at " << length;
        EXPECT_FALSE(error.empty()) << "cut at " << length;
    }
    // One byte too many is refused as well: the contents have to end exactly where the file does.
    writeFile(cut, whole + "x");
    DrawList read;
    EXPECT_FALSE(loadDrawList(cut.c_str(), &read, &error));
    EXPECT_NE(error.find("cut short or damaged"), std::string::npos) << error;
}

TEST(DrawListFile, AnotherVersionOrAMissingFileIsRefused) {
    const std::string path = tempPath("version");
    std::string error;
    ASSERT_TRUE(saveDrawList(smallList(), path.c_str(), &error)) << error;
    std::string bytes = fileBytes(path);
    // Only the eighth byte changes and the rest stays a valid list, so the refusal can only come
    // from that byte.
    bytes[7] = '2';
    writeFile(path, bytes);
    DrawList read;
    EXPECT_FALSE(loadDrawList(path.c_str(), &read, &error));
    EXPECT_NE(error.find("not a draw list of this version"), std::string::npos) << error;
    EXPECT_FALSE(loadDrawList(tempPath("nowhere").c_str(), &read, &error));
    // The message has to contain the path, of which this name is the last part.
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
}

TEST(DrawListFile, IndicesAndRangesOutsideTheListAreRefused) {
    struct Case {
        const char* what;
        // Breaks one thing in a valid list. For example, writeOffset 46 with 4 bytes ends at 50,
        // past the 48 bytes of buffer 0, and unitCount 2 asks for more than the single unit.
        std::function<void(DrawList&)> damage;
    };
    // clang-format off
    const Case cases[] = {
        {"draw with a program that is not there", [](DrawList& d) { d.commands[2].program = 1; }},
        {"draw with a layout that is not there", [](DrawList& d) { d.commands[2].layout = 3; }},
        {"clear into a target that is not there", [](DrawList& d) { d.commands[0].target = 1; }},
        {"draw with a state that is not there", [](DrawList& d) { d.commands[2].state = 2; }},
        {"uniform values past the words", [](DrawList& d) { d.commands[2].uniformOffset = 1; }},
        {"texture units past the units", [](DrawList& d) { d.commands[2].unitCount = 2; }},
        {"a unit naming no texture", [](DrawList& d) { d.units[0].texture = 1; }},
        {"a unit naming no sampler", [](DrawList& d) { d.units[0].sampler = 5; }},
        {"an attribute reading no buffer", [](DrawList& d) { d.layouts[0].attributes[0].buffer = 2; }},
        {"an element buffer that is not there", [](DrawList& d) { d.layouts[0].elementBuffer = 2; }},
        {"a write past its buffer", [](DrawList& d) { d.commands[1].writeOffset = 46; }},
        {"a write from past the bytes", [](DrawList& d) { d.commands[1].dataOffset = 1; }},
        {"a write into no buffer", [](DrawList& d) { d.commands[1].buffer = 2; }},
        {"uniform words that do not add up", [](DrawList& d) { d.programs[0].uniformWords = 16; }},
        {"a present of no size", [](DrawList& d) { d.commands[3].width = 0; }},
        {"a command of no kind", [](DrawList& d) { d.commands[3].kind = static_cast<CommandKind>(9); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh list for each case, so that damage does not add up and a refusal belongs to this
        // case alone.
        DrawList d = smallList();
        c.damage(d);
        const std::string path = tempPath("damaged");
        std::string error;
        // Saving has to accept the damaged list, since it is the loader's check that is under
        // test.
        ASSERT_TRUE(saveDrawList(d, path.c_str(), &error)) << error;
        DrawList read;
        EXPECT_FALSE(loadDrawList(path.c_str(), &read, &error)) << c.what;
        // All cases share this one message, so the case's own text is printed to tell which of
        // them failed.
        EXPECT_NE(error.find("names objects or ranges it does not hold"), std::string::npos)
            << c.what << ": " << error;
    }
}

} // namespace
