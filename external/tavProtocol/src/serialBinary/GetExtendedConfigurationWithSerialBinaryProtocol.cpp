/*
 * Reads the reader's extended configuration in two frames: first an eight-byte data header, then
 * an image of the length the header announced. AddResponsePhrase checks and parses the header
 * reply as it arrives and keeps it only in header_. As a result, responsePhrases_ holds the image
 * reply alone, and the second frame is sized through ImageLength() before it is sent.
 * ValidateResponse checks the framing of that image reply and GetResult decodes its bytes. Reset
 * clears header_ so that a rerun starts with no header.
 */
#include "serialBinary/GetExtendedConfigurationWithSerialBinaryProtocol.h"

#include "common/SourceLocation.h"
#include "core/ProtocolException.h"
#include "core/ReplyReader.h"

namespace TavProtocol {

namespace {

// The instruction echoed: a reply that begins with another command's is not this one's.
constexpr uint8_t kAcknowledgement = 0x0A;
constexpr const char* kInvalidImage = "Invalid ACK data received from reader after GetExtendedConfiguration command";

}  // namespace

void GetExtendedConfigurationWithSerialBinaryProtocol::Reset() {
    Command::Reset();
    header_ = {};
}

std::vector<uint8_t> GetExtendedConfigurationWithSerialBinaryProtocol::NextCommandPhrase() {
    // The header's frame asks for eight bytes, the image's for what the header announced.
    const auto length = static_cast<uint8_t>(commandPhrasesProduced_++ == 0 ? 8 : ImageLength());
    return {0xFA, 0x0A, 0x00, 0x00, length};
}

void GetExtendedConfigurationWithSerialBinaryProtocol::validateAndParseHeaderResponse(
    const std::vector<uint8_t>& response) {
    // The reply is 11 bytes: the echoed 0x0A, the eight header bytes, then 90 00 at indexes 9 and
    // 10.
    ReplyReader(response,
                "Invalid ACK data received from reader for Data header while executing GetExtendedConfiguration "
                "command",
                TAV_CHECK_SITE)
        .RequireExactly(11)
        .Expect(0, {kAcknowledgement})
        .Expect(9, {0x90, 0x00});
    const TavCommon::FieldSeparatorDataHeader header = TavCommon::FieldSeparatorDataHeader::FromVector(
        std::span<const uint8_t>(response).subspan(1, TavCommon::FieldSeparatorDataHeader::kWireSize));
    // Only this layout fits the 128-byte image the second frame reads.
    if (header.StructureVersion == 0 || header.HeaderSize != 4 || header.FieldEntrySize != 4 ||
        header.SeparatorEntrySize != 2 || header.MaxStorageSize != 16) {
        TAV_THROW(ProtocolException,
                  "Invalid Header data received from reader while executing GetExtendedConfiguration command");
    }
    // header_ is assigned only after every check passes, so a rejected header leaves it as Reset
    // left it.
    header_ = header;
}

void GetExtendedConfigurationWithSerialBinaryProtocol::AddResponsePhrase(const std::vector<uint8_t>& response) {
    // This counts every reply including the header, because responsePhrases_.size() leaves the
    // header out.
    if (responsePhrasesAdded_ == 0) {
        validateAndParseHeaderResponse(response);
    } else {
        responsePhrases_.push_back(response);
    }
    ++responsePhrasesAdded_;
}

void GetExtendedConfigurationWithSerialBinaryProtocol::ValidateResponse() {
    if (responsePhrases_.empty() || responsePhrases_.front().empty()) {
        TAV_THROW(ProtocolException,
                  "Empty response has been received from reader for GetExtendedConfiguration command");
    }
    // A 128-byte image makes a 131-byte reply, with 90 00 at indexes 129 and 130.
    ReplyReader(responsePhrases_.front(), kInvalidImage, TAV_CHECK_SITE)
        .RequireExactly(ImageLength() + 3)
        .Expect(0, {kAcknowledgement})
        .Expect(ImageLength() + 1, {0x90, 0x00});
}

TavCommon::ExtendedConfiguration GetExtendedConfigurationWithSerialBinaryProtocol::GetResult() {
    const ReplyReader reply = ReplyReader::Of(responsePhrases_, 0, kInvalidImage, TAV_CHECK_SITE);
    // Offset 1 skips the acknowledgement byte; no framing is checked here, so ValidateResponse
    // goes first.
    return TavCommon::ExtendedConfiguration::FromVector(reply.Bytes(1, ImageLength()));
}

}  // namespace TavProtocol
