#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/Fault.h"
#include "support/CommandCatalogue.h"
#include "support/OperationCatalogue.h"

namespace TavTest {

// What one row of a catalogue met at a simulated reader.
struct CatalogueRun {
    std::vector<std::string> failures;          // messages of the failures, step by step
    std::vector<std::vector<uint8_t>> replies;  // every reply the reader gave, in order
    std::vector<std::vector<uint8_t>> sent;     // every phrase sent, in order
    std::vector<std::size_t> answered;          // for each reply, the index in `sent` of the phrase it answered
    bool timedOut = false;                      // a receive that the reader left unanswered
    bool recordsUntouched = true;               // the caller's result records hold what they were handed in with
    bool recordsZero = false;                   // every byte of the caller's result records is zero
};

// A fault the reader shows at one phrase of a run (the phrase's index among all those it received),
// or at every phrase.
struct PhraseFault {
    std::optional<std::size_t> phrase;
    TavSim::Fault fault;
};

// Runs the command, built from argument 0, in process against a simulated reader of its protocol
// stocked as a reader in use (StockedReader.h), with its bootloader entered for the firmware
// upgrade.
CatalogueRun RunOnSimulatedReader(const CommandEntry& command);

// Runs the operation, with argument 0 and no waits, on a facade opened through the transport
// factory over a stocked simulated reader of the protocol type given (1, 2 or 3), with the fault
// given, if any.
CatalogueRun RunOnSimulatedFacade(const OperationEntry& operation, uint8_t protocolType,
                                  const std::optional<PhraseFault>& fault = std::nullopt);

}  // namespace TavTest
