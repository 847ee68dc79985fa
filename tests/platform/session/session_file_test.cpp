// The session file on its own: every kind of event written and read back
// exactly, a cut-off last frame dropped at every cut, and damaged files
// refused with a reason and without reading past their bytes.
#include "platform/session/session_bytes.h"
#include "platform/session/session_reader.h"
#include "platform/session/session_writer.h"
#include "tests/platform/session/session_test_support.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using session::Event;
using session::EventTag;
using session_test::header;
using session_test::readBytes;
using session_test::tempPath;

// Three frames with every kind of event, the keyboard changing between them.
void writeSampleSession(session::SessionWriter& writer) {
    std::array<std::uint8_t, 256> keys{};
    const std::int32_t motion[3] = {-7, 300000, -120};
    const std::uint8_t buttons[4] = {0x80, 0, 0x80, 0};
    writer.frequency(true, 1'000'000'000);
    writer.windowMessage(0x0006, 1, 0);
    writer.deviceResult(EventTag::KeyboardAcquire, 0);
    writer.deviceResult(EventTag::MouseAcquire, 0x80070005u);
    writer.counter(5'000'000'000'000LL);
    keys[0x11] = 0x80;
    writer.keyboardRead(0, keys.data());
    writer.mouseRead(0, motion, buttons);
    writer.frameEnd(0xAAAABBBBCCCCDDDDull);

    writer.counter(5'000'016'000'000LL);
    keys[0x11] = 0;
    keys[0x38] = keys[0x1C] = 0x80;
    writer.keyboardRead(0, keys.data());
    writer.mouseRead(0x8007001Eu, motion, buttons);
    writer.windowMessage(0x0005, 0, (768 << 16) | 1024);
    writer.postedMessage();
    writer.frameEnd(2);

    writer.counter(4'999'000'000'000LL); // counters may go backwards: differences are signed
    writer.deviceResult(EventTag::KeyboardUnacquire, 1);
    writer.deviceResult(EventTag::MouseUnacquire, 0);
    writer.frameEnd(3);
}

// The sample file's bytes: closed cleanly (under its own name), or as a killed
// recording leaves it (under the name it is written to, PATH.partial).
std::vector<std::uint8_t> writeSampleFile(bool closeCleanly = true) {
    const std::string path = tempPath(".vses");
    session::SessionWriter writer;
    const char* error = nullptr;
    EXPECT_TRUE(writer.open(path.c_str(), header(), &error)) << error;
    writeSampleSession(writer);
    if (closeCleanly) {
        EXPECT_TRUE(writer.close());
        return readBytes(path);
    }
    return readBytes(path + session::partialSuffix);
}

std::vector<Event> allEvents(session::SessionReader& reader) {
    std::vector<Event> events;
    Event event;
    while (reader.next(event)) {
        events.push_back(event);
    }
    return events;
}

TEST(SessionFile, EveryEventComesBackAsWritten) {
    session::SessionReader reader;
    ASSERT_TRUE(reader.open(writeSampleFile())) << reader.error();
    EXPECT_EQ(reader.header().clientWidth, 640);
    EXPECT_EQ(reader.header().screenHeight, 720);
    EXPECT_EQ(reader.header().contentFingerprint, 0x0123456789ABCDEFull);
    EXPECT_STREQ(reader.header().programVersion, "9.8");
    EXPECT_EQ(reader.frameCount(), 3);
    EXPECT_TRUE(reader.endsCleanly());
    EXPECT_FALSE(reader.droppedTornFrame());

    const std::vector<Event> e = allEvents(reader);
    ASSERT_EQ(e.size(), 19u);
    EXPECT_EQ(e[0].tag, EventTag::Frequency);
    EXPECT_TRUE(e[0].ok);
    EXPECT_EQ(e[0].value, 1'000'000'000);
    EXPECT_EQ(e[1].tag, EventTag::WindowMessage);
    EXPECT_EQ(e[1].message, 6u);
    EXPECT_EQ(e[1].wParam, 1u);
    EXPECT_EQ(e[3].result, 0x80070005u);
    EXPECT_EQ(e[4].value, 5'000'000'000'000LL); // the first difference is to 0
    ASSERT_EQ(e[5].keyChangeCount, 1);
    EXPECT_EQ(e[5].keyChanges[0], 0x11);
    EXPECT_EQ(e[5].keyChanges[1], 0x80);
    EXPECT_EQ(e[6].mouse[0], -7);
    EXPECT_EQ(e[6].mouse[1], 300000);
    EXPECT_EQ(e[6].mouse[2], -120);
    EXPECT_EQ(e[6].buttons[2], 0x80);
    EXPECT_EQ(e[7].checksum, 0xAAAABBBBCCCCDDDDull);
    EXPECT_EQ(e[8].value, 16'000'000);
    EXPECT_EQ(e[9].keyChangeCount, 3); // W released, Alt and Enter pressed
    EXPECT_EQ(e[10].result, 0x8007001Eu);
    EXPECT_EQ(e[11].lParam, (768 << 16) | 1024);
    EXPECT_EQ(e[12].tag, EventTag::PostedMessage);
    EXPECT_EQ(e[14].value, -1'016'000'000);
    EXPECT_EQ(e[15].result, 1u);
    EXPECT_EQ(e[17].tag, EventTag::FrameEnd);
    EXPECT_EQ(e[18].tag, EventTag::SessionEnd);
}

TEST(SessionFile, AKeyboardReadThatChangesNothingTakesThreeBytes) {
    const std::string path = tempPath(".vses");
    session::SessionWriter writer;
    const char* error = nullptr;
    ASSERT_TRUE(writer.open(path.c_str(), header(), &error));
    const std::string written = path + session::partialSuffix;
    const std::size_t before = readBytes(written).size();
    std::array<std::uint8_t, 256> keys{};
    writer.keyboardRead(0, keys.data());
    writer.frameEnd(0);
    // chunk length 4 + (tag, result, count) 3 + frame end 9 + CRC 4
    EXPECT_EQ(readBytes(written).size() - before, 4u + 3u + 9u + 4u);
}

// A recording killed part-way through writing a chunk: whatever the cut, the
// reader gives the whole frames before it and notes the dropped one.
TEST(SessionFile, ACutInTheLastChunkDropsOnlyThatFrame) {
    const std::vector<std::uint8_t> whole = writeSampleFile(false);
    session::SessionReader full;
    ASSERT_TRUE(full.open(whole));
    ASSERT_EQ(full.frameCount(), 3);
    EXPECT_FALSE(full.endsCleanly());
    // Cut at every byte from the end back into frame 2's chunk; only the cut
    // exactly after frame 2's chunk leaves nothing to drop.
    int cutsSeen = 0;
    int cleanCuts = 0;
    for (std::size_t size = whole.size() - 1; size > 0; --size) {
        session::SessionReader reader;
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        ASSERT_TRUE(reader.open(cut)) << "cut at " << size << ": " << reader.error();
        if (reader.frameCount() == 2) {
            ++cutsSeen;
            cleanCuts += reader.droppedTornFrame() ? 0 : 1;
            EXPECT_EQ(allEvents(reader).size(), 14u);
        } else {
            EXPECT_EQ(reader.frameCount(), 1); // past frame 3's chunk start
            break;
        }
    }
    EXPECT_GT(cutsSeen, 8);
    EXPECT_EQ(cleanCuts, 1);
}

struct DamageCase {
    const char* name;
    std::size_t offset; // where a byte is changed, from the start; or the size kept
    int change;         // added to the byte; 0: cut the file to offset bytes
    const char* reason; // part of the error
};

class DamagedSessionFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSessionFile, IsRefusedWithItsReason) {
    const DamageCase& c = GetParam();
    std::vector<std::uint8_t> bytes = writeSampleFile();
    if (c.change == 0) {
        bytes.resize(c.offset);
    } else {
        bytes[c.offset] = static_cast<std::uint8_t>(bytes[c.offset] + c.change);
    }
    session::SessionReader reader;
    EXPECT_FALSE(reader.open(bytes));
    EXPECT_NE(std::string(reader.error()).find(c.reason), std::string::npos) << reader.error();
    session::Event event;
    EXPECT_FALSE(reader.next(event));
}

// Header: magic 8, version 2, flags 2, sizes 8, fingerprint 8, version length
// 1, "9.8" 3, CRC 4 = 36 bytes; the first chunk's length field follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSessionFile,
    ::testing::Values(DamageCase{"empty", 0, 0, "not a Vantorel session file"},
                      DamageCase{"magic", 3, 1, "not a Vantorel session file"},
                      DamageCase{"newer_version", 8, 1, "format version 2"},
                      DamageCase{"unknown_flag", 11, 0x80, "flags 8000"},
                      DamageCase{"header_cut", 20, 0, "cut short"},
                      DamageCase{"header_size_flipped", 13, 1, "header's checksum"},
                      DamageCase{"version_too_long", 28, 60, "too long"},
                      DamageCase{"chunk_length_huge", 38, 9, "impossible length"},
                      DamageCase{"chunk_byte_flipped", 42, 1, "chunk's checksum"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage that the chunk's CRC does not catch because the CRC was written for
// it: bad events inside well-formed chunks.
TEST(SessionFile, MalformedEventsInAWholeChunkAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"unknown tag", {0x63}, "malformed"},
        {"varint runs off the chunk", {0x01, 0x80, 0x80}, "malformed"},
        {"varint longer than 64 bits",
         {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         "malformed"},
        {"more key changes than keys", {0x03, 0x00, 0x81, 0x02}, "malformed"},
        {"key changes past the chunk", {0x03, 0x00, 0x02, 0x11, 0x80}, "malformed"},
        {"mouse motion beyond 32 bits",
         {0x04, 0x00, 0x80, 0x80, 0x80, 0x80, 0x20, 0, 0, 0, 0, 0, 0},
         "malformed"},
        {"frequency flag not 0 or 1", {0x02, 0x02, 0x00}, "malformed"},
        {"events after the end", {0x0C, 0x0A}, "follow the end"},
        {"frame end cut", {0x0B, 1, 2, 3}, "malformed"},
    };
    const std::vector<std::uint8_t> head = writeSampleFile();
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(head.begin(), head.begin() + 36);
        std::vector<std::uint8_t> chunk(4);
        session::putLittleEndian(chunk.data(), c.payload.size(), 4);
        chunk.insert(chunk.end(), c.payload.begin(), c.payload.end());
        std::uint8_t crc[4];
        session::putLittleEndian(crc, session::chunkChecksum(chunk.data(), chunk.size()), 4);
        chunk.insert(chunk.end(), crc, crc + 4);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        session::SessionReader reader;
        EXPECT_FALSE(reader.open(bytes)) << c.name;
        EXPECT_NE(std::string(reader.error()).find(c.reason), std::string::npos)
            << c.name << ": " << reader.error();
    }
}

TEST(SessionFile, AMissingFileIsNamedAsSuch) {
    session::SessionReader reader;
    EXPECT_FALSE(reader.load("/nonexistent/folder/session.vses"));
    EXPECT_NE(std::string(reader.error()).find("cannot open /nonexistent/folder/session.vses"),
              std::string::npos);
}

TEST(SessionFile, AFolderIsNotASessionFile) {
    session::SessionReader reader;
    EXPECT_FALSE(reader.load("/tmp"));
    EXPECT_STREQ(reader.error(), "/tmp is not a regular file");
}

} // namespace
