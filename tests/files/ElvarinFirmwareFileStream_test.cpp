/*
 * Tests the firmware file stream by writing small files into a temporary directory, opening a
 * stream on each and checking ReadNextLine, IsEndOfFile, GetFileType and the other queries. An
 * optional first line of M and a digit sets the file type and is consumed by Open. Every later
 * line is decoded as pairs of hexadecimal digits after at most one leading colon. End of file is
 * flagged only by the read that finds nothing left, so ReadAll pairs each line with the flag as it
 * stood after that read. Refusals are checked by exception type and exact message.
 */
#include "files/ElvarinFirmwareFileStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Tavelin/ElvarinException.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing::HasSubstr;

class FirmwareFileStreamTest : public testing::Test {
protected:
    // Writes the content in binary mode so \r\n endings reach the stream unchanged. Writing the
    // same name again truncates and replaces the file, which OpenStartsClean relies on.
    std::string Write(const std::string& content, const std::string& name = "firmware.hex") {
        const auto path = dir_.Path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Every line until the end-of-file flag, each with the flag as it stood after the read.
    static std::vector<std::pair<Bytes, bool>> ReadAll(ElvarinFirmwareFileStream& stream) {
        std::vector<std::pair<Bytes, bool>> lines;
        // The cap of 100 lines ends the loop even if the flag never rises, so a stream that never
        // ends fails the comparison instead of hanging.
        while (!stream.IsEndOfFile() && lines.size() < 100) {
            Bytes line = stream.ReadNextLine();
            lines.emplace_back(std::move(line), stream.IsEndOfFile());
        }
        return lines;
    }

    TavTest::TempDir dir_;
};

TEST_F(FirmwareFileStreamTest, TypeLineIsConsumedAndSetsTheType) {
    // The last case has no M line, so the type stays 0 and the first line is read as a record. The
    // CRLF case shows \r is dropped from both the type line and the record.
    for (const auto& [content, type] : std::vector<std::pair<std::string, uint32_t>>{
             {"M0\n:0102\n", 0}, {"M1\n:0102\n", 1}, {"M2\r\n:0102\r\n", 2}, {":0102\n", 0}}) {
        ElvarinFirmwareFileStream stream(Write(content));
        stream.Open();
        ASSERT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.GetFileType(), type) << content;
        EXPECT_EQ(stream.ReadNextLine(), (Bytes{0x01, 0x02})) << content;
    }
}

TEST_F(FirmwareFileStreamTest, UnknownTypeDigitFailsOpen) {
    ElvarinFirmwareFileStream stream(Write("M3\n:0102\n"));
    try {
        stream.Open();
        FAIL() << "Open accepted type 3";
    } catch (const ElvarinException& error) {
        // The message quotes the whole type line as read. File and Function name where the refusal
        // was raised.
        EXPECT_STREQ(error.what(), "Invalid firmware file type: M3");
        EXPECT_EQ(error.File(), "ElvarinFirmwareFileStream");
        EXPECT_EQ(error.Function(), "Open");
    }
}

TEST_F(FirmwareFileStreamTest, FirstLineThatIsNoTypeLineIsReadAsARecord) {
    // MX is no type line, so Open leaves it to be read as a record with type 0. M is no
    // hexadecimal digit, so that first read throws.
    ElvarinFirmwareFileStream stream(Write("MX\n:01\n"));
    stream.Open();
    EXPECT_EQ(stream.GetFileType(), 0u);
    EXPECT_THROW(stream.ReadNextLine(), std::invalid_argument);
}

TEST_F(FirmwareFileStreamTest, EndOfFileIsFlaggedOnTheReadAfterTheLastLine) {
    // With a final newline, the empty text after it is read as one more empty record before the
    // flagged empty read. Without it, :AB is followed only by the flagged read. Lower-case digits
    // decode the same, and a lone \r at the end is dropped like \r\n.
    const std::vector<std::pair<Bytes, bool>> withFinalNewline{
        {{0x10, 0x00, 0x00, 0x00, 0x12}, false}, {{0xAB}, false}, {{}, false}, {{}, true}};
    const std::vector<std::pair<Bytes, bool>> withoutFinalNewline{
        {{0x10, 0x00, 0x00, 0x00, 0x12}, false}, {{0xAB}, false}, {{}, true}};
    for (const auto& [content, expected] : std::vector<std::pair<std::string, std::vector<std::pair<Bytes, bool>>>>{
             {":1000000012\n:AB\n", withFinalNewline},
             {":1000000012\r\n:AB\r\n", withFinalNewline},
             {"M1\n:1000000012\n:ab\n", withFinalNewline},
             {":1000000012\n:AB", withoutFinalNewline},
             {":1000000012\r\n:AB\r", withoutFinalNewline}}) {
        ElvarinFirmwareFileStream stream(Write(content));
        stream.Open();
        EXPECT_EQ(ReadAll(stream), expected) << content;
    }
}

TEST_F(FirmwareFileStreamTest, EmptyLineInTheMiddleIsAnEmptyRecord) {
    // The blank middle line decodes to no bytes and leaves the flag down.
    ElvarinFirmwareFileStream stream(Write(":01\n\n:02\n"));
    stream.Open();
    EXPECT_EQ(ReadAll(stream), (std::vector<std::pair<Bytes, bool>>{
                                   {{0x01}, false}, {{}, false}, {{0x02}, false}, {{}, false}, {{}, true}}));
}

TEST_F(FirmwareFileStreamTest, EmptyFileAndTypeLineOnlyEndAtOnce) {
    // An empty file and a bare type line with no newline both give a single empty read, and that
    // read already raises the flag.
    for (const std::string content : {"", "M1"}) {
        ElvarinFirmwareFileStream stream(Write(content));
        stream.Open();
        ASSERT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.ReadNextLine(), Bytes{});
        EXPECT_TRUE(stream.IsEndOfFile()) << '"' << content << '"';
    }
}

TEST_F(FirmwareFileStreamTest, MalformedRecordLinesAreRefused) {
    const std::string odd = "has an odd number of hexadecimal digits";
    // Positions count from 1 in the line as written: "1G" fails at 2, "-1" at 1 and "0x12" at 2
    // for the x.
    const auto at = [](int position) {
        return "holds a character that is no hexadecimal digit at position " + std::to_string(position);
    };
    const std::pair<std::string, std::string> cases[] = {
        {"1G", at(2)},   {"-1", at(1)},  {" F", at(1)}, {"+F", at(1)},  {"F ", at(2)}, {"123", odd},  {":1", odd},
        {"0x12", at(2)}, {"12 34", odd}, {"::12", odd}, {"12:34", odd}, {"1\r2", odd}, {"\t12", odd},
    };
    for (const auto& [line, reason] : cases) {
        ElvarinFirmwareFileStream stream(Write(":00\n" + line + "\n"));
        stream.Open();
        EXPECT_EQ(stream.ReadNextLine(), Bytes{0x00});
        try {
            stream.ReadNextLine();
            ADD_FAILURE() << "accepted \"" << line << '"';
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), "Firmware file line 2 " + reason) << line;
        }
        // The stream goes on after the bad line.
        EXPECT_EQ(stream.ReadNextLine(), Bytes{});
        // This empty read is the text after the final newline, not end of file, as in the
        // end-of-file cases.
        EXPECT_FALSE(stream.IsEndOfFile());
    }
}

TEST_F(FirmwareFileStreamTest, OverlongLineIsRefused) {
    // The line is the colon plus kMaxLineLength zeros, one character past kMaxLineLength.
    ElvarinFirmwareFileStream stream(Write(":" + std::string(ElvarinFirmwareFileStream::kMaxLineLength, '0') + "\n"));
    stream.Open();
    EXPECT_THROW(stream.ReadNextLine(), std::invalid_argument);
}

TEST_F(FirmwareFileStreamTest, ClosedStreamRefusesToRead) {
    // Open on a missing file does not throw; it leaves the stream closed. A stream never opened,
    // or opened and then closed, refuses to read in the same way.
    ElvarinFirmwareFileStream missing((dir_.Path() / "missing.hex").string());
    missing.Open();
    EXPECT_FALSE(missing.IsOpen());
    try {
        missing.ReadNextLine();
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "File is not open");
    }

    ElvarinFirmwareFileStream stream(Write(":01\n"));
    EXPECT_THROW(stream.ReadNextLine(), std::runtime_error);
    stream.Open();
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_THROW(stream.ReadNextLine(), std::runtime_error);
}

TEST_F(FirmwareFileStreamTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    // A FIFO, a character device and a directory are each refused as not regular. A file one byte
    // over kMaxFileSize is refused as too large, and every refusal leaves the stream closed.
    const auto fifo = dir_.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto large = dir_.Path() / "large.hex";
    std::ofstream(large).close();
    // resize_file grows the empty file to its size without writing any content. The expected
    // message spells the limit out, so it must follow kMaxFileSize.
    std::filesystem::resize_file(large, ElvarinFirmwareFileStream::kMaxFileSize + 1);

    for (const auto& [path, message] :
         std::vector<std::pair<std::string, std::string>>{{fifo.string(), "is not a regular file"},
                                                          {"/dev/zero", "is not a regular file"},
                                                          {dir_.Path().string(), "is not a regular file"},
                                                          {large.string(), "is larger than 67108864 bytes"}}) {
        ElvarinFirmwareFileStream stream(path);
        try {
            stream.Open();
            ADD_FAILURE() << path;
        } catch (const ElvarinException& error) {
            EXPECT_THAT(error.what(), HasSubstr(message)) << path;
        }
        EXPECT_FALSE(stream.IsOpen());
    }
}

TEST_F(FirmwareFileStreamTest, OpenStartsClean) {
    // A second Open clears the flag and the type and reads the file's current content. The
    // rewritten file has no M line, so the type falls back to 0.
    const std::string path = Write("M2\n:01\n");
    ElvarinFirmwareFileStream stream(path);
    stream.Open();
    ReadAll(stream);
    ASSERT_TRUE(stream.IsEndOfFile());
    ASSERT_EQ(stream.GetFileType(), 2u);

    Write(":05\n");
    stream.Open();
    EXPECT_FALSE(stream.IsEndOfFile());
    EXPECT_EQ(stream.GetFileType(), 0u);
    EXPECT_EQ(stream.ReadNextLine(), Bytes{0x05});
}

TEST_F(FirmwareFileStreamTest, RewindReturnsToTheFirstRecord) {
    // Rewind goes back past the type line to the first record and clears the flag. Afterwards
    // LineNumber is 3, the file's line count with the M line included.
    ElvarinFirmwareFileStream stream(Write("M1\n:01\n:02"));
    stream.Open();
    const auto first = ReadAll(stream);
    stream.Rewind();
    EXPECT_FALSE(stream.IsEndOfFile());
    EXPECT_EQ(ReadAll(stream), first);
    EXPECT_EQ(stream.LineNumber(), 3u);
}

TEST_F(FirmwareFileStreamTest, CountRecordsCountsColonLinesAndCloses) {
    // CountRecords opens the file itself and counts only lines starting with a colon: :01, :03 and
    // :04. It skips 02, the blank line and M1, and leaves the stream closed.
    ElvarinFirmwareFileStream stream(Write("M1\n:01\n02\n\n:03\r\n:04"));
    EXPECT_EQ(stream.CountRecords(), 3u);
    EXPECT_FALSE(stream.IsOpen());
}

}  // namespace
