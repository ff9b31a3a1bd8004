// Any firmware file is either refused before the first phrase or sent as phrases of a count byte
// and at most 7 bytes; reading it never reads past a line or blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "FuzzReplyTransport.h"
#include "FuzzScratchFiles.h"
#include "Tavelin/ElvarinException.h"
#include "core/ProtocolException.h"
#include "featureReport/UpgradeFirmwareWithFeatureReportProtocol.h"
#include "files/ElvarinFirmwareFileStream.h"

namespace {

// A bootloader that takes everything: 01 '.' '>'.
class AcceptingBootloader : public TavFuzz::FuzzReplyTransport {
public:
    AcceptingBootloader() : FuzzReplyTransport({}, 8) {}
    std::vector<uint8_t> receive(TavTransport::TransportPayload&) override { return {0x01, '.', '>', 0, 0, 0, 0, 0}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const TavFuzz::ScratchFolder& scratch = TavFuzz::ScratchFolder::Instance();
    scratch.Write("firmware", data, size);

    ElvarinFirmwareFileStream stream(scratch.Path("firmware"));
    try {
        stream.Open();
        while (stream.IsOpen() && !stream.IsEndOfFile()) {
            try {
                if (stream.ReadNextLine().size() > ElvarinFirmwareFileStream::kMaxLineLength / 2) {
                    std::abort();
                }
            } catch (const std::invalid_argument&) {
            }
        }
    } catch (const ElvarinException&) {
    }

    AcceptingBootloader bootloader;
    TavProtocol::UpgradeFirmwareWithFeatureReportProtocol upgrade(scratch.Path("firmware"), nullptr,
                                                                  std::make_unique<TavFuzz::NoWait>());
    try {
        upgrade.Execute(bootloader);
    } catch (const ElvarinException&) {
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
