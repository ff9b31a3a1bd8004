// The firmware upgrade against the simulated bootloader: every record line of the file goes out
// as three phrases, each sent three times; the bootloader reassembles the lines, answers with its
// return codes and asks for its delays. A bad file never starts an upgrade. Waits are recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <ios>
#include <istream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "Tavelin/ElvarinException.h"
#include "core/ProtocolException.h"
#include "featureReport/BootloaderResponse.h"
#include "featureReport/UpgradeFirmwareWithFeatureReportProtocol.h"
#include "sim/FeatureReportFrontEnd.h"
#include "support/InProcessTransport.h"
#include "support/RecordingTimeDelay.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TavSim::Fault;
using TavSim::FaultTrigger;
using TavTest::RecordedWait;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

// A data record of the firmware file: count, address, type 0, the data and the check byte.
Bytes Record(uint16_t address, const Bytes& data) {
    // Builds the record's bytes in the order the comment above names, then appends the check byte.
    // For Record(0x0010, {0xAB}) the bytes are 01 00 10 00 AB, their sum is 0xBC, and the check
    // byte is 0x44.
    Bytes record;
    record.reserve(data.size() + 5);
    record.push_back(static_cast<uint8_t>(data.size()));
    record.push_back(static_cast<uint8_t>(address >> 8));
    record.push_back(static_cast<uint8_t>(address));
    record.push_back(0x00);
    for (const uint8_t byte : data) {
        record.push_back(byte);
    }
    uint8_t sum = 0;
    for (const uint8_t byte : record) {
        sum = static_cast<uint8_t>(sum + byte);
    }
    // Negating the running sum modulo 256 makes all bytes of the record, check byte included, add
    // up to zero. The bad-check-byte test relies on this when it bumps the last byte by one.
    record.push_back(static_cast<uint8_t>(-sum));
    return record;
}

// Each byte becomes two upper-case digits, high nibble first. For example, 0xAB gives "AB" and
// 0x07 gives "07".
std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// Fills count bytes counting up from first, wrapping past 0xFF. Numbers(16, 0x10) gives 0x10 to
// 0x1F.
Bytes Numbers(std::size_t count, uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// The records are 21, 6 and 12 bytes long at consecutive addresses. The first is the longest a
// line may be, three phrases of seven bytes each.
const std::vector<Bytes> kRecords{Record(0x0000, Numbers(16, 0x10)), Record(0x0010, {0xAB}),
                                  Record(0x0011, Numbers(7, 0x70))};

// An empty typeLine writes no first line at all. A line end follows every record but the last, and
// follows the last only when finalLineEnd is set.
std::string FirmwareText(const std::vector<Bytes>& records, const std::string& typeLine, const std::string& lineEnd,
                         bool finalLineEnd) {
    std::string text = typeLine.empty() ? "" : typeLine + lineEnd;
    for (std::size_t i = 0; i < records.size(); ++i) {
        text += ":" + Hex(records[i]);
        if (i + 1 < records.size() || finalLineEnd) {
            text += lineEnd;
        }
    }
    return text;
}

// A simulated reader already in its bootloader.
struct BootloaderRig {
    // Runs one feature-report exchange before any test code sees the rig. ClearReceived then drops
    // it, so ReceivedBytes holds only what the upgrade sends.
    BootloaderRig() {
        TavTransport::TransportPayload payload{{0xF0, 0x00, 0, 0, 0, 0, 0, 0}, 8, TavTransport::ReportType::Feature};
        transport.transmit(payload);
        transport.receive(payload);
        frontEnd.ClearReceived();
    }

    // The declaration order is the construction order: frontEnd is built on reader, and transport
    // on frontEnd. All three exist before the constructor body uses transport.
    TavSim::SimulatedReader reader;
    TavSim::FeatureReportFrontEnd frontEnd{reader};
    TavTest::InProcessTransport transport{frontEnd};
};

class UpgradeFirmwareTest : public testing::Test {
protected:
    // The member initializers have already built rig_ and timeline_ by now. This links the first
    // rig's transport to the first timeline.
    UpgradeFirmwareTest() { rig_->transport.RecordOn(timeline_); }

    // A reader that has seen nothing of the firmware yet, and a fresh record of waits and phrases.
    void Restart() {
        // The new rig's transport must be linked to the new timeline. Protocols made by FromFile
        // after this call record into that timeline as well.
        rig_ = std::make_unique<BootloaderRig>();
        timeline_ = std::make_shared<TavTest::Timeline>();
        rig_->transport.RecordOn(timeline_);
    }

    // Each call overwrites the same file. Binary mode keeps "\r\n" line ends byte for byte. The
    // temporary stream closes at the end of its statement, so the file is complete before the path
    // is returned.
    std::string WriteFile(const std::string& text) {
        const auto path = (dir_.Path() / "firmware.hex").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The delay object records each wait into the current timeline_ instead of sleeping, so the
    // tests run at full speed and can check every wait.
    std::unique_ptr<TavProtocol::UpgradeFirmwareWithFeatureReportProtocol> FromFile(const std::string& path) {
        return std::make_unique<TavProtocol::UpgradeFirmwareWithFeatureReportProtocol>(
            path, nullptr, std::make_unique<TavTest::RecordingTimeDelay>(timeline_));
    }

    void Upgrade(const std::string& text) { FromFile(WriteFile(text))->Execute(rig_->transport); }

    // The phrases that arrived, each copy checked against the first and taken once.
    std::vector<Bytes> PhrasesSent() const {
        // ReceivedBytes is taken as a list of reports. Copies that disagree fail the test but
        // still yield the first copy. The loop bound i + 2 < size means a trailing group of one or
        // two reports is never read past its end.
        const auto received = rig_->frontEnd.ReceivedBytes();
        EXPECT_EQ(received.size() % 3, 0u);
        std::vector<Bytes> phrases;
        for (std::size_t i = 0; i + 2 < received.size(); i += 3) {
            EXPECT_EQ(received[i + 1], received[i]);
            EXPECT_EQ(received[i + 2], received[i]);
            phrases.push_back(received[i]);
        }
        return phrases;
    }

    // Returns the caught error by value so its accessors can be checked. Exceptions of any other
    // type pass straight through and fail the test. When nothing is thrown, the logic_error stops
    // the caller from going on with no error to check.
    template <typename Error>
    static Error Failure(const std::function<void()>& run) {
        try {
            run();
        } catch (const Error& error) {
            return error;
        }
        ADD_FAILURE() << "nothing thrown";
        throw std::logic_error("nothing thrown");
    }

    std::unique_ptr<BootloaderRig> rig_ = std::make_unique<BootloaderRig>();
    std::shared_ptr<TavTest::Timeline> timeline_ = std::make_shared<TavTest::Timeline>();
    TavTest::TempDir dir_;
};

// Each layout runs on a fresh rig and timeline, so one layout's phrases and waits never count
// toward the next.
TEST_F(UpgradeFirmwareTest, EveryRecordArrivesWholeWhateverTheFileLayout) {
    struct Layout {
        std::string typeLine;
        std::string lineEnd;
        bool finalLineEnd;
    };
    for (const auto& layout : std::vector<Layout>{{"", "\n", true},
                                                  {"", "\n", false},
                                                  {"M1", "\n", true},
                                                  {"M2", "\r\n", true},
                                                  {"", "\r\n", false},
                                                  {"M0", "\r\n", false}}) {
        const std::string text = FirmwareText(kRecords, layout.typeLine, layout.lineEnd, layout.finalLineEnd);
        SCOPED_TRACE(text);
        Restart();

        Upgrade(text);

        // The reading stops on the read after the one that found no further line: after a final
        // line end that is one empty line and one more empty phrase, without it one empty phrase.
        std::vector<Bytes> lines = kRecords;
        // A final line end leaves one empty line after the records. So with it the reader holds
        // four lines, the last one empty, and without it three.
        if (layout.finalLineEnd) {
            lines.push_back({});
        }
        const auto model = rig_->reader.Model();
        EXPECT_EQ(model->firmwareLines, lines);
        EXPECT_EQ(model->bootloaderCopyMismatches, 0u);
        // With the final line end: 3 records times 3 phrases = 9, plus the empty line's 3 phrases
        // and one more empty phrase, giving 13. Without it: 9 + 1 = 10.
        const std::size_t phrases = 3 * kRecords.size() + (layout.finalLineEnd ? 4 : 1);
        EXPECT_EQ(model->bootloaderPhrases, phrases);
        // Each phrase three times, 2 ms, its reply, then the 2 ms the bootloader's '>' asks for.
        std::vector<std::string> steps;
        // Six steps per phrase, so 13 phrases give 78 steps and 10 give 60.
        for (std::size_t phrase = 0; phrase < phrases; ++phrase) {
            steps.insert(steps.end(), {"sent", "sent", "sent", "wait 2 ms", "received", "wait 2 ms"});
        }
        EXPECT_EQ(timeline_->Steps(), steps);
    }
}

// The 21-byte line fills three phrases of seven. The 5-byte line fills only its first phrase; its
// other two carry count 0. The last {0} is the single empty phrase that follows a file without a
// final line end.
TEST_F(UpgradeFirmwareTest, LinesAreCutIntoChunksOfSevenBehindACount) {
    Upgrade(FirmwareText({Numbers(21, 0x01), Numbers(5, 0x40)}, "", "\n", false));
    EXPECT_THAT(PhrasesSent(), ElementsAre(Bytes{7, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},
                                           Bytes{7, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E},
                                           Bytes{7, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15},
                                           Bytes{5, 0x40, 0x41, 0x42, 0x43, 0x44}, Bytes{0}, Bytes{0}, Bytes{0}));
}

TEST_F(UpgradeFirmwareTest, MalformedFileNeverStartsAnUpgrade) {
    const std::string good = ":" + Hex(kRecords[0]);
    for (const std::string bad : {"1G", "-1", " F", "+F", "123", ":1", "0x12", "12 34"}) {
        const auto error = Failure<std::invalid_argument>([&] { Upgrade(good + "\n" + bad + "\n" + good + "\n"); });
        EXPECT_THAT(error.what(), HasSubstr("Firmware file line 2 ")) << bad;
    }

    // Seventeen data bytes plus five of count, address, type and check make 22 bytes, one more
    // than 3 times 7.
    const auto tooLong =
        Failure<TavProtocol::ProtocolException>([&] { Upgrade(good + "\n:" + Hex(Record(0, Numbers(17, 0))) + "\n"); });
    EXPECT_EQ(tooLong.Message(), "Firmware file line 2 holds 22 bytes; at most 21 fit the three phrases of a line");
    EXPECT_EQ(tooLong.File(), "UpgradeFirmwareWithFeatureReportProtocol");
    EXPECT_EQ(tooLong.Function(), "GetNextLineFromFile");

    // Types M0, M1 and M2 pass in the layout test, so only the unknown type is refused here.
    const auto badType = Failure<ElvarinException>([&] { Upgrade("M3\n" + good + "\n"); });
    EXPECT_EQ(badType.Message(), "Invalid firmware file type: M3");

    const auto missing = Failure<TavProtocol::ProtocolException>(
        [&] { FromFile((dir_.Path() / "missing.hex").string())->Execute(rig_->transport); });
    EXPECT_EQ(missing.Message(), "Failed to open file for reading");
    EXPECT_EQ(missing.File(), "UpgradeFirmwareWithFeatureReportProtocol");
    EXPECT_EQ(missing.Function(), "GetNextLineFromFile");

    const auto fifo = dir_.Path() / "fifo";
    // A FIFO exists at the path but is no regular file. mkfifo is POSIX, so this part needs a
    // POSIX system.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto notRegular = Failure<ElvarinException>([&] { FromFile(fifo.string())->Execute(rig_->transport); });
    EXPECT_THAT(notRegular.Message(), HasSubstr("is not a regular file"));

    // None of the refusals above sent a single report or stored a line.
    EXPECT_TRUE(rig_->frontEnd.ReceivedBytes().empty());
    EXPECT_TRUE(rig_->reader.Model()->firmwareLines.empty());
}

TEST_F(UpgradeFirmwareTest, ErrorReturnCodesStopTheUpgradeBeforeTheNextPhrase) {
    const std::string text = FirmwareText(kRecords, "", "\n", true);
    for (const auto& [code, message] : std::vector<std::pair<uint8_t, std::string>>{
             {'2', "Bad hex line check byte"}, {'4', "Bad hex line segment record"}}) {
        Restart();
        // The reply to zero-based phrase 1 carries the error code. Six reports, two phrases of
        // three copies each, show the upgrade stopped before sending phrase 2.
        rig_->reader.Model()->bootloaderReplies = {{1, {.returnCode = code}}};
        const auto error = Failure<TavProtocol::ProtocolException>([&] { Upgrade(text); });
        EXPECT_EQ(error.Message(), message);
        EXPECT_EQ(error.Function(), "HasCommandPhrase");
        EXPECT_EQ(rig_->frontEnd.ReceivedBytes().size(), 2u * 3);
    }
}

TEST_F(UpgradeFirmwareTest, BootloaderThatChecksRecordsRefusesABadCheckByte) {
    Bytes corrupted = kRecords[1];
    // Raising the check byte by one leaves the record's bytes summing to 1 instead of 0 modulo
    // 256.
    ++corrupted.back();
    rig_->reader.Model()->bootloaderChecksRecords = true;
    const auto error = Failure<TavProtocol::ProtocolException>([&] {
        Upgrade(FirmwareText({kRecords[0], corrupted, kRecords[2]}, "", "\n", true));
    });
    EXPECT_EQ(error.Message(), "Bad hex line check byte");
    // The refused second line is still counted among the lines the reader holds. The six phrases
    // are the two lines' worth, so the third line never goes out.
    EXPECT_EQ(rig_->reader.Model()->firmwareLines.size(), 2u);
    EXPECT_EQ(PhrasesSent().size(), 6u);
}

TEST_F(UpgradeFirmwareTest, AfterReturnCodeEThePhrasesGoOnWithoutReplies) {
    // The layout test records two waits for each phrase. Here only the first phrase's two waits
    // appear, though every phrase is still sent.
    rig_->reader.Model()->bootloaderReplies = {{0, {.returnCode = 'E'}}};
    Upgrade(FirmwareText(kRecords, "", "\n", true));
    EXPECT_EQ(rig_->reader.Model()->firmwareLines.size(), kRecords.size() + 1);
    EXPECT_EQ(PhrasesSent().size(), 3 * kRecords.size() + 4);
    // Only the first reply was read and waited for.
    EXPECT_THAT(timeline_->Waits(), ElementsAre(RecordedWait::Milliseconds(2), RecordedWait::Milliseconds(2)));
}

TEST_F(UpgradeFirmwareTest, TheBootloaderSetsThePace) {
    struct Case {
        TavSim::BootloaderReply reply;
        int wait;
    };
    // The delay classes '>' and ';' map to fixed waits, and a zero class waits as long as ';'. 'W'
    // takes its length from the reply.
    for (const auto& test : std::vector<Case>{{{.delayClass = '>'}, 2},
                                              {{.delayClass = ';'}, 80},
                                              {{.delayClass = 0}, 80},
                                              {{.delayClass = 'W', .delayMilliseconds = 500}, 500}}) {
        Restart();
        rig_->reader.Model()->bootloaderReplies = {{0, test.reply}};
        Upgrade(FirmwareText({kRecords[1]}, "", "\n", false));
        const auto waits = timeline_->Waits();
        ASSERT_GE(waits.size(), 2u);
        // waits[0] is the fixed 2 ms after the three copies. waits[1] is the wait the reply asked
        // for.
        EXPECT_EQ(waits[1], RecordedWait::Milliseconds(test.wait)) << test.reply.delayClass;
    }
}

TEST_F(UpgradeFirmwareTest, MalformedBootloaderRepliesFail) {
    struct Case {
        Fault fault;
        const char* message;
    };
    for (const auto& test :
         std::vector<Case>{{Fault::ShortReply(7), "Bootloader response must be 8 bytes long. Got 7"},
                           {Fault::NoReply(), "Bootloader response must be 8 bytes long. Got 0"},
                           {Fault::CorruptByte(0, 0x02), "Bootloader response must start with 0x01. Got 2"},
                           {Fault::CorruptByte(1, 'X'), "Invalid return code 88"},
                           {Fault::CorruptByte(2, 'A'), "Invalid delay class when parsing bootloader response '65'"}}) {
        Restart();
        // The third copy of the first phrase is the one answered.
        rig_->frontEnd.InjectFault(FaultTrigger::OnPhrase(2), test.fault, 1);
        const auto error =
            Failure<TavProtocol::ProtocolException>([&] { Upgrade(FirmwareText(kRecords, "", "\n", true)); });
        EXPECT_EQ(error.Message(), test.message);
        EXPECT_EQ(error.File(), "BootloaderResponse");
        EXPECT_EQ(error.Function(), "BootloaderResponse");
        // Only the three copies of the first phrase went out before the bad reply stopped the
        // upgrade.
        EXPECT_EQ(rig_->frontEnd.ReceivedBytes().size(), 3u);
    }
    // One byte too many, which only a transport other than USB could hand back.
    const auto longer = Failure<TavProtocol::ProtocolException>([] {
        // Builds the response directly from nine bytes, a length the simulated USB front end
        // cannot deliver.
        TavProtocol::BootloaderResponse(Bytes{0x01, '.', '>', 0, 0, 0, 0, 0, 0});
    });
    EXPECT_EQ(longer.Message(), "Bootloader response must be 8 bytes long. Got 9");
}

TEST_F(UpgradeFirmwareTest, StreamInputSendsSevenRawBytesALine) {
    // Ten raw bytes, with no colon or hex text, read as binary lines of up to seven bytes.
    std::istringstream input(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10));
    TavProtocol::UpgradeFirmwareWithFeatureReportProtocol command(&input,
                                                                  std::make_unique<TavTest::RecordingTimeDelay>());
    command.Execute(rig_->transport);
    // The input is at its end after the last byte was read: the rest of that line is not sent.
    EXPECT_THAT(PhrasesSent(), ElementsAre(Bytes{7, 1, 2, 3, 4, 5, 6, 7}, Bytes{0}, Bytes{0}, Bytes{3, 8, 9, 10}));
}

TEST_F(UpgradeFirmwareTest, MissingOrFailedStreamIsRefusedBeforeAnyPhrase) {
    // Without a stream and without a delay object, the refusal must come before any delay is
    // needed.
    TavProtocol::UpgradeFirmwareWithFeatureReportProtocol none(nullptr, nullptr);
    const auto error = Failure<TavProtocol::ProtocolException>([&] { none.Execute(rig_->transport); });
    EXPECT_EQ(error.Message(), "UpgradeFirmware: the input source is a stream, but no input stream was provided");

    std::istringstream failed("\x01\x02");
    // The failbit is set before Execute, so the stream is refused before any byte is read or sent.
    failed.setstate(std::ios::failbit);
    TavProtocol::UpgradeFirmwareWithFeatureReportProtocol broken(&failed,
                                                                 std::make_unique<TavTest::RecordingTimeDelay>());
    const auto brokenError = Failure<TavProtocol::ProtocolException>([&] { broken.Execute(rig_->transport); });
    EXPECT_EQ(brokenError.Message(), "UpgradeFirmware: reading the firmware input stream failed");
    EXPECT_TRUE(rig_->frontEnd.ReceivedBytes().empty());
}

// A source that breaks partway, as a read error on a disk or a pipe does: what it served so far is
// read, then the stream goes bad without reaching its end.
class BreakingStreamBuffer : public std::streambuf {
public:
    explicit BreakingStreamBuffer(std::string served) : served_(std::move(served)) {
        // The get area covers the whole string, and served_ keeps those bytes alive while the
        // stream reads them. Once they are used up, the next read calls underflow.
        setg(served_.data(), served_.data(), served_.data() + served_.size());
    }

protected:
    // An std::istream that catches this exception from its buffer sets badbit and does not set
    // eofbit. That is the break the test must see.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string served_;
};

TEST_F(UpgradeFirmwareTest, StreamThatBreaksMidwayFailsTheUpgradeWithoutEndingTheImage) {
    // Ten of the image's 21 bytes come before the break: one line goes out, the next is cut.
    BreakingStreamBuffer source(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10));
    std::istream input(&source);
    // Should the break go unseen the phrases never end: the reader goes away at its 90th phrase, long
    // after the image.
    rig_->frontEnd.InjectFault(FaultTrigger::OnPhrase(90), Fault::DeviceGone());
    TavProtocol::UpgradeFirmwareWithFeatureReportProtocol command(&input,
                                                                  std::make_unique<TavTest::RecordingTimeDelay>());
    // The default "none" tells a run that threw nothing apart from one that threw some other text.
    std::string failure = "none";
    try {
        command.Execute(rig_->transport);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "UpgradeFirmware: reading the firmware input stream failed");
    // The reader holds the whole first line and nothing after it: neither the bytes read before the
    // break nor the empty line that ends an image.
    EXPECT_EQ(rig_->reader.Model()->firmwareLines, std::vector<Bytes>{Numbers(7, 0x01)});
    EXPECT_THAT(PhrasesSent(), ElementsAre(Bytes{7, 1, 2, 3, 4, 5, 6, 7}, Bytes{0}, Bytes{0}));
}

TEST_F(UpgradeFirmwareTest, SecondRunStartsFromTheFirstLine) {
    // One command object runs twice, and the type line M1 sends no phrase. Each run sends 3 times
    // 3 record phrases plus one empty phrase, 10 in all.
    auto command = FromFile(WriteFile(FirmwareText(kRecords, "M1", "\n", false)));
    command->Execute(rig_->transport);
    const auto first = PhrasesSent();
    // Clearing between the runs leaves only the second run's reports to compare with the first.
    rig_->frontEnd.ClearReceived();
    command->Execute(rig_->transport);
    EXPECT_EQ(PhrasesSent(), first);
    EXPECT_EQ(first.size(), 3 * kRecords.size() + 1);
}

}  // namespace
