/*
 * Feeds a LineReader through a pipe and checks what it returns after each write. The test holds
 * both ends in one thread, so a read that waited for data would hang it. TryRead gives one line
 * per call, or nullopt when no whole line is there.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/platform/LineReader.h"

namespace Lumek::Testing {
namespace {

class LineReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(ends), 0); }
    void TearDown() override {
        ::close(ends[0]);
        if (ends[1] >= 0) ::close(ends[1]);
    }
    // Nothing reads while this writes, so a text larger than the free space in the pipe would
    // block the test for good.
    void Write(const std::string& text) { ASSERT_EQ(::write(ends[1], text.data(), text.size()), ssize_t(text.size())); }
    void EndInput() {
        ::close(ends[1]);
        // The mark keeps TearDown from closing the same descriptor twice.
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

TEST_F(LineReaderTest, GivesWholeLinesAsTheyArriveWithoutWaiting) {
    LineReader reader(ends[0]);
    EXPECT_EQ(reader.TryRead(), std::nullopt);  // nothing written yet: no wait
    Write("Initiate {\"a\":");
    EXPECT_EQ(reader.TryRead(), std::nullopt);  // half a line
    Write("1}\n@frames 2\n\nSetSkin");
    EXPECT_EQ(reader.TryRead(), "Initiate {\"a\":1}");
    EXPECT_EQ(reader.TryRead(), "@frames 2");
    // A blank line is a line: it comes back as an empty text, distinct from nullopt.
    EXPECT_EQ(reader.TryRead(), "");
    EXPECT_EQ(reader.TryRead(), std::nullopt);
    EXPECT_FALSE(reader.Ended());
    Write("Color 3\r\n");
    EXPECT_EQ(reader.TryRead(), "SetSkinColor 3\r");  // the script parser drops the \r
}

TEST_F(LineReaderTest, TheLastLineCountsWithoutItsEndOnceTheInputEnds) {
    LineReader reader(ends[0]);
    Write("first\nlast");
    EndInput();
    EXPECT_EQ(reader.TryRead(), "first");
    // The write end is closed by now, but input has not ended while a line is still to be handed
    // out.
    EXPECT_FALSE(reader.Ended());
    EXPECT_EQ(reader.TryRead(), "last");
    EXPECT_TRUE(reader.Ended());
    EXPECT_EQ(reader.TryRead(), std::nullopt);
}

TEST_F(LineReaderTest, LongLinesArriveWhole) {
    LineReader reader(ends[0]);
    const std::string line(20000, 'x');  // several reads' worth
    Write(line + "\n");
    EndInput();
    EXPECT_EQ(reader.TryRead(), line);
    EXPECT_EQ(reader.TryRead(), std::nullopt);
    EXPECT_TRUE(reader.Ended());
}

}  // namespace
}  // namespace Lumek::Testing
