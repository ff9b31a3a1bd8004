/*
 * Builds the single serial-binary request that reads a card's bytes and interprets the one reply
 * it gets back. The request's length byte counts four header bytes plus the data. The reply is the
 * acknowledgement, those bytes and the status word, so ReplyLength is the request length plus
 * three. A reply that ends in 6A 82 and is either two bytes or full length means no card:
 * ValidateResponse accepts it, and GetResult and GetBitCount then give 32 zero bytes and 0.
 * Neither of those two checks the acknowledgement or the status word, so ValidateResponse goes
 * first.
 */
#include "serialBinary/GetCardDataWithSerialBinaryProtocol.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/Logger.h"
#include "common/SourceLocation.h"
#include "core/ProtocolException.h"
#include "core/ReplyReader.h"

namespace TavProtocol {

namespace {

const TavCommon::Logger::Holder& logger = TavCommon::Logger::GetInstance();

// Every result is this many bytes: a short read's eight data bytes are zero-padded up to it, while
// a long read's 32 fill it.
constexpr std::size_t kResultSize = 32;

// Reply: acknowledgement, four header bytes (byte 2 the bit count), the data, SW1 SW2.
constexpr std::size_t kLeadingBytes = 5;
constexpr std::size_t kStatusWordBytes = 2;
constexpr const char* kEmptyReply = "Response phrase at index 0 is empty";
// The instruction (00) echoed.
constexpr uint8_t kAcknowledgement = 0x00;
constexpr const char* kInvalidAck = "Invalid ACK data received from reader after GetCardData command";
// Short asks for 0x0C bytes, so its reply is 1 + 12 + 2 = 15; Long asks for 0x24, giving 1 + 36 +
// 2 = 39.
std::size_t ReplyLength(GetCardDataSizeParameters size) { return size == GetCardDataSizeParameters::Short ? 15 : 39; }

constexpr uint8_t kNoCardSw1 = 0x6A;
constexpr uint8_t kNoCardSw2 = 0x82;

}  // namespace

std::vector<uint8_t> GetCardDataWithSerialBinaryProtocol::NextCommandPhrase() {
    uint8_t dataLength;
    switch (size_) {
    case GetCardDataSizeParameters::Short:
        dataLength = 0x0C;
        break;
    case GetCardDataSizeParameters::Long:
        dataLength = 0x24;
        break;
    // Any value other than Short or Long throws before the phrase counter moves.
    default:
        TAV_THROW(ProtocolException, "Unsupported card data read size requested by GetCardData command.");
    }
    ++commandPhrasesProduced_;
    return {0xFA, 0x00, 0x00, 0x00, dataLength};
}

bool GetCardDataWithSerialBinaryProtocol::IsNoCardReply() const {
    if (responsePhrases_.size() != 1) {
        return false;
    }
    const ReplyReader reply(responsePhrases_.front(), kEmptyReply, TAV_CHECK_SITE);
    // Some readers send the status word alone, others pad it to the read's length.
    return (reply.Size() == kStatusWordBytes || reply.Size() == ReplyLength(size_)) &&
           reply.EndsWith({kNoCardSw1, kNoCardSw2});
}

void GetCardDataWithSerialBinaryProtocol::ValidateResponse() {
    if (responsePhrases_.size() != 1) {
        TAV_THROW(ProtocolException, "Attempted to get result of GetCardData before all responses were received");
    }
    const ReplyReader reply(responsePhrases_.front(), kEmptyReply, TAV_CHECK_SITE);
    // An empty reply fails here with kEmptyReply, before the no-card and length checks.
    reply.RequireAtLeast(1);
    if (IsNoCardReply()) {
        TavCommon::Logger::Info(logger, TavCommon::kProtocolCategory,
                                "Received NO_CARD response, which indicates that the reader does not have a card "
                                "present. Returning empty card data result.");
        return;
    }
    const std::size_t length = ReplyLength(size_);
    if (reply.Size() != length) {  // the message only on failure: every card poll passes here
        ReplyReader(reply.All(),
                    fmt::format("Response phrase at index 0 is not {0} bytes long. Expected {0} bytes, got {1} bytes",
                                length, reply.Size()),
                    TAV_CHECK_SITE)
            .Fail();
    }
    // Another command's reply of the same length is not a card.
    ReplyReader(reply.All(), kInvalidAck, TAV_CHECK_SITE).Expect(0, {kAcknowledgement});
    const uint8_t sw1 = reply.ByteFromEnd(1);
    const uint8_t sw2 = reply.ByteFromEnd(0);
    if (sw1 == 0x90 && sw2 == 0x00) {
        return;
    }
    // 90 with a second byte other than 00 is no success either.
    if (sw1 == 0x90) {
        TAV_THROW(ProtocolException,
                  fmt::format("Response phrase at index {} is not a valid response. Expected 0x00, got 0x{:02x}",
                              length - 1, sw2));
    }
    // For a short read the status word sits at indexes 13 and 14, which these two messages report.
    TAV_THROW(ProtocolException,
              fmt::format("Response phrase at index {} is not a valid response. Expected 0x90, got 0x{:02x}",
                          length - 2, sw1));
}

std::vector<uint8_t> GetCardDataWithSerialBinaryProtocol::GetResult() {
    std::vector<uint8_t> data(kResultSize, 0x00);
    // No reply at all gives 32 zeros here, whereas GetBitCount throws in that case.
    if (responsePhrases_.empty() || IsNoCardReply()) {
        return data;
    }
    const ReplyReader reply(responsePhrases_.front(), kEmptyReply, TAV_CHECK_SITE);
    // The data stand between the five leading bytes and the status word; a reply too short to hold
    // both has none.
    if (reply.Size() >= kLeadingBytes + kStatusWordBytes) {
        const auto bytes = reply.Between(kLeadingBytes, kStatusWordBytes);
        // A 15-byte reply yields its 8 data bytes at the front, with 24 zeros after them.
        std::copy_n(bytes.begin(), std::min(bytes.size(), kResultSize), data.begin());
    }
    return data;
}

uint8_t GetCardDataWithSerialBinaryProtocol::GetBitCount() {
    if (responsePhrases_.empty()) {
        TAV_THROW(ProtocolException, "No response has been received. Did you execute the command?");
    }
    if (IsNoCardReply()) {
        return 0;
    }
    // Byte 2 of the first reply is the header's bit count.
    return ReplyReader::Of(responsePhrases_, 0, "Response phrase at index 0 holds no bit count", TAV_CHECK_SITE)
        .Byte(2);
}

}  // namespace TavProtocol
