/*
 * Puts a simulated reader's model into an in-service state and supplies an extended-configuration
 * image for tests. StockAsInUse rewrites every configuration's extended image and fills the
 * analyzer, presented-card and queued-id lists. ValidExtendedImage builds a 128-byte image with
 * the same header and 0xFF fill, with its last two bytes also set.
 */
#include "support/StockedReader.h"

#include <algorithm>
#include <iterator>

namespace TavTest {

void StockAsInUse(TavSim::SimulatedReader& reader) {
    auto model = reader.Model();
    for (auto& configuration : model->configurations) {
        // Filling first means every byte past the header reads 0xFF, whatever the image held
        // before.
        configuration.extended.fill(0xFF);
        const uint8_t header[] = {0x14, 0x41, 0x20, 0x10, 0xCA, 0x83, 0x05, 0x08};
        std::copy(std::begin(header), std::end(header), configuration.extended.begin());
    }
    model->analyzerCards = {{.cardType = 1, .bitCount = 26, .data = {0x01, 0x02, 0x03, 0x40}},
                            {.cardType = 2, .bitCount = 8, .data = {0x7E}}};
    // Copied from the analyzer cards, so both lists hold the same two cards in the same order.
    model->presentedCards = {model->analyzerCards.begin(), model->analyzerCards.end()};
    // The first card's id queued: its bytes, then its type and bit count as the value.
    model->queuedIds = {{.id = {0x01, 0x02, 0x03, 0x40}, .value = {0x01, 0x00, 0x1A, 0x00}}};
}

std::vector<uint8_t> ValidExtendedImage() {
    std::vector<uint8_t> image(128, 0xFF);
    const uint8_t header[] = {0x14, 0x41, 0x20, 0x10, 0xCA, 0x83, 0x05, 0x08};
    std::copy(std::begin(header), std::end(header), image.begin());
    image[126] = 0x82;
    image[127] = 0x40;
    return image;
}

}  // namespace TavTest
