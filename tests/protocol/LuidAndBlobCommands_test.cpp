/*
 * Tests the feature-report LUID and blob commands against scripted transports and a simulated
 * reader, checking the phrases each command sends, how it decodes replies, and the message of
 * every failed check. The helpers below build blob descriptors, counting data and the expected
 * piece phrases. ReadBlob and WriteBlob drive a command through Execute, then ValidateResponse,
 * then (for reads) GetResult, which is the order the commands expect. The round-trip tests also
 * inspect the simulated reader's model to see what a write stored.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CommandCases.h"
#include "featureReport/GetBlobWithFeatureReportProtocol.h"
#include "featureReport/GetLuidWithFeatureReportProtocol.h"
#include "featureReport/SetBlobWithFeatureReportProtocol.h"
#include "featureReport/SetLuidWithFeatureReportProtocol.h"
#include "support/ScriptedTransport.h"
#include "transport/TransportException.h"

namespace {

using namespace TavProtocol;
using TavSim::Fault;
using TavTest::Executed;
using TavTest::SimulatedFeatureReportReader;
using TavTest::Phrase;

using Bytes = std::vector<uint8_t>;

// The tests expect this descriptor in the first phrase as 89 op 00 00, then the type at byte 4, 5B
// at byte 5, the length's low byte at byte 6 and C4 at byte 7.
TavCommon::BlobHeader Header(uint8_t type, uint16_t length) {
    return TavCommon::BlobHeader{.BlobType = type, .HeaderByte1 = 0x5B, .DataLength = length, .HeaderByte4 = 0xC4};
}

// Gives bytes 1, 2, ..., count, so each piece is easy to tell apart in a comparison; values wrap
// to 0 after 255 because of the uint8_t cast.
Bytes Counting(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i + 1);
    }
    return bytes;
}

// The pieces of a blob session: 89 op 00 k and, for a write, the piece's 4 bytes.
std::vector<Bytes> Pieces(uint8_t opcode, const Bytes& data) {
    std::vector<Bytes> phrases;
    // One phrase per started group of four bytes, indexed from 1: for 10 bytes, k runs over 1, 2
    // and 3, because 4*(k-1) takes the values 0, 4 and 8 before reaching 12. Empty data gives no
    // pieces.
    for (std::size_t k = 1; 4 * (k - 1) < data.size(); ++k) {
        Bytes phrase = Phrase({0x89, opcode, 0x00, static_cast<uint8_t>(k)});
        // Only a write (opcode 90) carries data; a read (opcode 10) sends just the piece index.
        if (opcode == 0x90) {
            for (std::size_t i = 0; i < 4; ++i) {
                const std::size_t at = 4 * (k - 1) + i;
                // Writes past the end of the data send zeros, so 5 bytes make a second piece of 5
                // 00 00 00. Phrase must return at least 8 bytes for these indexes.
                phrase[4 + i] = at < data.size() ? data[at] : 0;
            }
        }
        phrases.push_back(phrase);
    }
    return phrases;
}

Bytes ReadBlob(TavTransport::Transport& transport, const TavCommon::BlobHeader& header) {
    // The piece count is rounded up: a length of 10 gives 13/4 = 3 pieces, and a length of 0 gives
    // none.
    GetBlobWithFeatureReportProtocol command(header, (header.DataLength + 3) / 4);
    command.Execute(transport);
    command.ValidateResponse();
    return command.GetResult();
}

void WriteBlob(TavTransport::Transport& transport, const TavCommon::BlobHeader& header, const Bytes& data) {
    SetBlobWithFeatureReportProtocol command(header, data);
    command.Execute(transport);
    command.ValidateResponse();
}

TEST(LuidAndBlobCommandsTest, EachCommandSendsItsPhrasesAndDecodesTheReply) {
    TavTest::RunCommandCases({
        {"LUID: the first word little-endian, the second big-endian",
         [](auto& model) { model.luid = 0x1234; },
         [](auto& transport) {
             // The model holds 0x1234, and the reply decodes to 0x1234 in both fields, one read
             // little-endian and the other big-endian.
             const auto command = Executed(GetLuidWithFeatureReportProtocol(), transport);
             command.ValidateResponse();
             EXPECT_EQ(command.GetResult(), (LuidResponseInformation{0x1234, 0x1234}));
         },
         {Phrase({0x8A})}},
        {"set the LUID: two phrases and no reply",
         nullptr,
         [](auto& transport) {
             // The LUID goes out low byte first: 0x1234 is sent as 34 12 after a zero byte, and no
             // reply phrase is expected.
             EXPECT_EQ(Executed(SetLuidWithFeatureReportProtocol(0x1234), transport).ResponsePhraseCount(), 0);
         },
         {Phrase({0x8A}), Phrase({0x00, 0x34, 0x12})}},
        {"blob of 10 bytes: three whole pieces", [](auto& model) { model.blobs[7] = Counting(10); },
         [](auto& transport) {
             Bytes expected = Counting(10);
             // A read returns whole pieces, so 10 stored bytes come back as 12, with two zero
             // bytes at the end.
             expected.resize(12, 0);
             EXPECT_EQ(ReadBlob(transport, Header(7, 10)), expected);
         },
         [] {
             std::vector<Bytes> phrases{Phrase({0x89, 0x10, 0x00, 0x00, 7, 0x5B, 10, 0xC4})};
             const auto pieces = Pieces(0x10, Counting(10));
             phrases.insert(phrases.end(), pieces.begin(), pieces.end());
             return phrases;
         }()},
        {"write a blob of 5 bytes: the second piece padded, then the end phrase", nullptr,
         [](auto& transport) { WriteBlob(transport, Header(9, 5), Counting(5)); },
         [] {
             std::vector<Bytes> phrases{Phrase({0x89, 0x90, 0x00, 0x00, 9, 0x5B, 5, 0xC4})};
             const auto pieces = Pieces(0x90, Counting(5));
             phrases.insert(phrases.end(), pieces.begin(), pieces.end());
             // Index FF closes a write after its last piece.
             phrases.push_back(Phrase({0x89, 0x90, 0x00, 0xFF}));
             return phrases;
         }()},
    });
}

TEST(LuidAndBlobCommandsTest, SetLuidThenGetLuidRoundTrips) {
    SimulatedFeatureReportReader device;
    Executed(SetLuidWithFeatureReportProtocol(0xBEEF), device.transport);
    // The set command must reach the simulated reader's model before the get can read it back.
    EXPECT_EQ(device.reader.Model()->luid, 0xBEEF);
    EXPECT_EQ(Executed(GetLuidWithFeatureReportProtocol(), device.transport).GetResult(),
              (LuidResponseInformation{0xBEEF, 0xBEEF}));
}

TEST(LuidAndBlobCommandsTest, EveryCheckFailsWithItsOwnMessage) {
    const char* luid = "GetLuidWithFeatureReportProtocol";
    TavTest::RunFailureCases({
        {"LUID before the exchange",
         nullptr,
         [](auto&) { GetLuidWithFeatureReportProtocol().ValidateResponse(); },
         {"No response received from device. Was this command actually executed?", luid, "ValidateResponse"}},
        {"LUID result before the exchange",
         nullptr,
         [](auto&) { GetLuidWithFeatureReportProtocol().GetResult(); },
         {"Command is not finished. Please complete the command before retrieving the result.", luid, "GetResult"}},
        {"LUID result after the transport failed at the phrase",
         nullptr,
         [](auto&) {
             GetLuidWithFeatureReportProtocol command;
             TavTest::ScriptedTransport transport;
             // The transport throws on the exchange, so the command never completes and GetResult
             // must refuse to give a result.
             transport.FailCall(1);
             EXPECT_THROW(command.Execute(transport), TavTransport::TransportException);
             command.GetResult();
         },
         {"Command is not finished. Please complete the command before retrieving the result.", luid, "GetResult"}},
        {"LUID, a reply of 7 bytes",
         [](auto& device) { device.FaultOnCommand({0x8A}, Fault::ShortReply(7)); },
         [](auto& transport) { Executed(GetLuidWithFeatureReportProtocol(), transport).GetResult(); },
         {"Invalid response received for GetLuid command.", luid, "GetResult"}},
    });
}

TEST(LuidAndBlobCommandsTest, WrittenBlobIsStoredWholeAndReadsBack) {
    SimulatedFeatureReportReader device;
    WriteBlob(device.transport, Header(4, 6), Counting(6));
    // Six bytes are written as two 4-byte pieces, so the reader stores the padding too: 8 bytes.
    EXPECT_EQ(device.reader.Model()->blobs[4], (Bytes{1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(ReadBlob(device.transport, Header(4, 6)), (Bytes{1, 2, 3, 4, 5, 6, 0, 0}));
}

// Only the length's low byte travels in the descriptor.
TEST(LuidAndBlobCommandsTest, DescriptorCarriesTheLowByteOfTheLength) {
    SimulatedFeatureReportReader device;
    // A length of 0x0105 (261 bytes) needs (261+3)/4 = 66 pieces, but the descriptor carries only
    // 05. The phrases sent are the descriptor, 66 pieces and the end phrase.
    WriteBlob(device.transport, Header(2, 0x0105), Counting(0x0105));
    const auto sent = device.Sent();
    EXPECT_EQ(sent.front(), Phrase({0x89, 0x90, 0x00, 0x00, 2, 0x5B, 0x05, 0xC4}));
    EXPECT_EQ(sent.size(), 1u + 66u + 1u);
}

// The piece index is one byte and 0xFF marks the end of a write: 254 pieces fit a write and 255
// a read; one more is refused before any phrase.
TEST(LuidAndBlobCommandsTest, BlobsLargerThanTheOneBytePieceIndexAreRefusedBeforeAnyPhrase) {
    SimulatedFeatureReportReader device;
    // 254 * 4 = 1016 bytes is exactly 254 pieces, indexes 01 to FE, so 256 phrases are sent in
    // all.
    const Bytes largest = Counting(254 * 4);
    WriteBlob(device.transport, Header(3, 254 * 4), largest);
    auto sent = device.Sent();
    ASSERT_EQ(sent.size(), 256u);
    // sent[0] is the descriptor, so sent[254] is piece 254.
    EXPECT_EQ(sent[254][3], 0xFE);
    EXPECT_EQ(sent[255], Phrase({0x89, 0x90, 0x00, 0xFF}));
    EXPECT_EQ(device.reader.Model()->blobs[3], largest);

    device.reader.Model()->blobs[3] = Counting(255 * 4);
    // A read has no end phrase, so it may also use index FF: 255 pieces, 1020 bytes.
    EXPECT_EQ(ReadBlob(device.transport, Header(3, 255 * 4)), Counting(255 * 4));

    // Received phrases are cleared so that the check at the end sees only what the refused
    // constructors sent.
    device.frontEnd.ClearReceived();
    TavTest::ExpectProtocolFailure([] { SetBlobWithFeatureReportProtocol(Header(3, 255 * 4), Counting(255 * 4)); },
                                   {"A blob of 255 pieces cannot be written: the piece index allows at most 254",
                                    "SetBlobWithFeatureReportProtocol", "SetBlobWithFeatureReportProtocol"});
    // Only the requested piece count (256) is over the limit; the constructor refuses before any
    // Execute.
    TavTest::ExpectProtocolFailure([] { GetBlobWithFeatureReportProtocol(Header(3, 1021), 256); },
                                   {"A blob of 256 pieces cannot be read: the piece index allows at most 255",
                                    "GetBlobWithFeatureReportProtocol", "GetBlobWithFeatureReportProtocol"});
    EXPECT_TRUE(device.Sent().empty());
}

TEST(LuidAndBlobCommandsTest, EveryBlobCheckFailsWithItsOwnMessage) {
    // Stores 12 bytes in blob 7 and faults the reply to one phrase. A read then has phrases 0
    // (descriptor) and 1 to 3 (pieces); a write has those plus 4 (end).
    const auto storedBlob = [](std::size_t phrase, Fault fault) {
        return [phrase, fault](SimulatedFeatureReportReader& device) {
            device.reader.Model()->blobs[7] = Counting(12);
            device.FaultOnPhrase(phrase, fault);
        };
    };
    const auto read = [](auto& transport) { ReadBlob(transport, Header(7, 12)); };
    const auto write = [](auto& transport) { WriteBlob(transport, Header(7, 12), Counting(12)); };
    const char* get = "GetBlobWithFeatureReportProtocol";
    const char* set = "SetBlobWithFeatureReportProtocol";
    const char* badPiece = "Invalid response packet has been received for GetBlob command";
    const char* badAck = "Invalid ACK data has been received for SetBlob command";
    TavTest::RunFailureCases({
        {"descriptor echoed with another length",
         storedBlob(0, Fault::CorruptByte(6, 13)),
         read,
         {"Header Verification failed", get, "verifyHeader"}},
        {"descriptor echo cut short",
         storedBlob(0, Fault::ShortReply(7)),
         read,
         {"Header Verification failed", get, "verifyHeader"}},
        {"an empty blob has no piece to check",
         nullptr,
         [](auto& transport) { ReadBlob(transport, Header(7, 0)); },
         {"No response has been received from reader", get, "ValidateResponse"}},
        {"a piece answered under another index",
         storedBlob(2, Fault::CorruptByte(3, 9)),
         read,
         {badPiece, get, "ValidateResponse"}},
        {"a piece of 7 bytes", storedBlob(3, Fault::ShortReply(7)), read, {badPiece, get, "ValidateResponse"}},
        {"a piece decoded without its check, too short for its data",
         storedBlob(1, Fault::ShortReply(6)),
         [](auto& transport) {
             // ValidateResponse is skipped here, so the 6-byte reply to piece 1 is caught by
             // GetResult's own length check.
             GetBlobWithFeatureReportProtocol command(Header(7, 12), 3);
             command.Execute(transport);
             command.GetResult();
         },
         {badPiece, get, "GetResult"}},
        {"write before the exchange",
         nullptr,
         [](auto&) { SetBlobWithFeatureReportProtocol(Header(7, 4), Counting(4)).ValidateResponse(); },
         {"No response has been received from reader", set, "ValidateResponse"}},
        {"write, the descriptor acknowledged as a piece",
         storedBlob(0, Fault::CorruptByte(3, 1)),
         write,
         {badAck, set, "ValidateResponse"}},
        {"write, a piece acknowledged short",
         storedBlob(2, Fault::ShortReply(4)),
         write,
         {badAck, set, "ValidateResponse"}},
        {"write, the end acknowledged as FE",
         storedBlob(4, Fault::CorruptByte(3, 0xFE)),
         write,
         {badAck, set, "ValidateResponse"}},
    });
}

// A failed descriptor check ends the exchange when the first reply arrives.
TEST(LuidAndBlobCommandsTest, FailedDescriptorCheckSendsNoPiece) {
    SimulatedFeatureReportReader device;
    // Byte 4 of the descriptor echo carries the blob type, so 01 in place of 7 fails the header
    // check at the first reply. Only that phrase is ever sent.
    device.FaultOnPhrase(0, Fault::CorruptByte(4, 0x01));
    EXPECT_THROW(ReadBlob(device.transport, Header(7, 12)), ProtocolException);
    EXPECT_EQ(device.Sent().size(), 1u);
}

}  // namespace
