#include "visitors/GetCardReadPayloadVisitor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/Logger.h"
#include "featureReport/GetCardBitCountWithFeatureReportProtocol.h"
#include "featureReport/GetCardDataWithFeatureReportProtocol.h"
#include "serialBinary/GetCardDataWithSerialBinaryProtocol.h"

namespace TavProtocol {

namespace {

const TavCommon::Logger::Holder& logger = TavCommon::Logger::GetInstance();

void CopyCardData(CardReadPayload& payload, const std::vector<uint8_t>& cardData) {
    std::copy_n(cardData.begin(), std::min(cardData.size(), sizeof payload.CardData), payload.CardData);
}

uint8_t ReadBitCount(TavTransport::Transport& transport) {
    GetCardBitCountWithFeatureReportProtocol bitCount;
    bitCount.Execute(transport);
    return bitCount.GetResult();
}

}  // namespace

void GetCardReadPayloadVisitor::ValidateArguments() {
    if (!IsKnownCardDataSize(size_)) {
        TAV_THROW(ProtocolException, kUnknownCardDataSizeMessage);
    }
}

// Two exchanges back to back under the facade's lock, the bit count and then the card bytes, and
// nothing ties them to one card: a card can leave, arrive or be swapped in between, or between two
// phrases of the bytes. Such a read is no card. Bytes without a bit count are a card that arrived
// after the count; a read with a bit count asks for it again after the bytes, and a card that
// left or changed meanwhile answers another. An empty read costs no more than before.
void GetCardReadPayloadVisitor::Visit(FeatureReportProtocol&, TavTransport::Transport& transport) {
    ValidateArguments();
    payload_.BitCount = ReadBitCount(transport);

    GetCardDataWithFeatureReportProtocol cardData(size_);
    cardData.Execute(transport);
    const std::vector<uint8_t> bytes = cardData.GetResult();

    const bool torn = payload_.BitCount == 0
                          ? std::any_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte != 0; })
                          : ReadBitCount(transport) != payload_.BitCount;
    if (torn) {
        TavCommon::Logger::Debug(logger, TavCommon::kProtocolCategory,
                                 "GetCardReadPayload: the card changed during the read; returning empty card data.");
        payload_ = {};
        return;
    }
    CopyCardData(payload_, bytes);
}

void GetCardReadPayloadVisitor::Visit(Mfp24Protocol&, TavTransport::Transport&) {
    TAV_THROW(ProtocolException, kMfp24NotSupported);
}

// One reply carries both; a reader without a card answers an empty read, which passes the check.
void GetCardReadPayloadVisitor::Visit(SerialBinaryProtocol&, TavTransport::Transport& transport) {
    ValidateArguments();
    GetCardDataWithSerialBinaryProtocol command(size_);
    command.Execute(transport);
    command.ValidateResponse();
    payload_.BitCount = command.GetBitCount();
    CopyCardData(payload_, command.GetResult());
}

}  // namespace TavProtocol
