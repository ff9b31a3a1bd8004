#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Tavelin/ProtocolCommandResult.h"

namespace TavProtocol {
class ProtocolFacade;
}

namespace TavTest {

// The records a caller hands an operation for its results, kept by the run so that a test can ask
// afterwards whether the call wrote into any of them. Each starts marked in every byte (or holds
// the value the caller passes in), so a write shows whatever it writes.
class CallerRecords {
public:
    static constexpr uint8_t kMark = 0xA5;

    template <typename Record>
    Record& Marked() {
        auto record = std::make_shared<Record>();
        std::memset(static_cast<void*>(record.get()), kMark, sizeof(Record));
        return Keep(std::move(record));
    }
    template <typename Record>
    Record& Held(const Record& value) {
        return Keep(std::make_shared<Record>(value));
    }
    // A list the call fills: it holds one marked element until then.
    template <typename Element>
    std::vector<Element>& MarkedList() {
        static_assert(std::is_trivially_copyable_v<Element>);
        auto list = std::make_shared<std::vector<Element>>(1);
        std::memset(static_cast<void*>(list->data()), kMark, sizeof(Element));
        std::vector<Element>* kept = list.get();
        const auto bytes = [kept] { return BytesOf(kept->data(), kept->size() * sizeof(Element)); };
        records_.push_back({bytes, bytes()});
        owned_.push_back(std::move(list));
        return *kept;
    }

    // Whether every record holds what it held when the operation was called.
    bool Untouched() const {
        return std::all_of(records_.begin(), records_.end(), [](const Record& r) { return r.bytes() == r.before; });
    }
    // Whether every byte of every record is zero, as a read that found nothing leaves it.
    bool AllZero() const {
        return std::all_of(records_.begin(), records_.end(), [](const Record& r) {
            const auto bytes = r.bytes();
            return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
        });
    }

private:
    struct Record {
        std::function<std::vector<uint8_t>()> bytes;
        std::vector<uint8_t> before;
    };

    static std::vector<uint8_t> BytesOf(const void* record, std::size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(record);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    template <typename Kept>
    Kept& Keep(std::shared_ptr<Kept> record) {
        static_assert(std::is_trivially_copyable_v<Kept>);
        Kept* kept = record.get();
        records_.push_back({[kept] { return BytesOf(kept, sizeof(Kept)); }, BytesOf(kept, sizeof(Kept))});
        owned_.push_back(std::move(record));
        return *kept;
    }

    std::vector<std::shared_ptr<void>> owned_;
    std::vector<Record> records_;
};

// Every facade operation that runs a command visitor, once, with the visitor it runs. A visitor
// that no row reaches fails the catalogue test, so the facade fuzzer cannot forget it.
struct OperationEntry {
    std::string_view operation;  // the facade member
    std::string_view visitor;    // the visitor class it runs; empty for an operation made of several
    // Runs the operation with arguments made from one byte, its result records taken from `held`;
    // argument 0 gives an operation that a simulated reader of a protocol that has it answers
    // without a failure.
    ProtocolCommandResult (*run)(const TavProtocol::ProtocolFacade& facade, uint8_t argument, CallerRecords& held);
};

std::span<const OperationEntry> OperationCatalogue();

}  // namespace TavTest
