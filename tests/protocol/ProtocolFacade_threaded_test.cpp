/*
 * Drives ProtocolFacade from several threads at once. It checks that operations on one facade
 * never overlap in the transport, that a destruction lets the running operation finish and refuses
 * one queued behind it, and that a reader still connecting does not block lookups, operations or
 * destructions of another facade. The tests install a TransportProbe through
 * ScopedProbeTransports, whose onTransmit and onInit hooks delay or block inside the transport.
 * They line threads up with the Gate helper or by polling GetInstance, so each thread is at a
 * known point before the next step begins. One test instead runs real card and queued-id reads
 * against a simulated reader and checks the order of the phrases it received.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "facade/ProtocolFacade.h"
#include "records/CardReadPayload.h"
#include "records/QueuedIdFlagParameters.h"
#include "records/QueuedIdInformation.h"
#include "sim/FeatureReportFrontEnd.h"
#include "sim/SimulatedReader.h"
#include "support/FacadeTestTransport.h"
#include "support/SimulatedFacade.h"
#include "transport/TransportPayload.h"

namespace {

using namespace std::chrono_literals;
using TavProtocol::ProtocolFacade;
using TavProtocol::ProtocolHandle;

// Every facade in these tests is created from this definition. Only VendorId, ProductId and
// ProtocolType are set; the value-initialization leaves every other field zero.
TavCommon::ReaderDefinition Definition() {
    TavCommon::ReaderDefinition definition{};
    definition.VendorId = 0x5E17;
    definition.ProductId = 0x0101;
    definition.ProtocolType = 1;
    return definition;
}

// A door that threads wait at until the test opens it.
class Gate {
public:
    // The caller counts itself as a waiter and notifies before it blocks, so that WaitForWaiter
    // can tell a thread has reached the gate. It then sleeps until Open. Once opened, the gate
    // stays open, and later Wait calls return at once.
    void Wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Blocks until some thread has entered Wait. waiting_ is never decremented, so after any
    // earlier waiter this returns immediately.
    void WaitForWaiter() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_ > 0; });
    }
    // Sets the flag under the mutex before notifying, so a waiter cannot check the predicate, miss
    // the change and then sleep forever.
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Counts every Wait call ever made, not the threads blocked right now.
    int waiting_ = 0;
    bool open_ = false;
};

// Eight threads each make 40 calls on one facade and look it up by handle every time. The probe's
// 50 microsecond sleep widens the window in which two unserialized calls would overlap inside the
// transport.
TEST(ProtocolFacadeThreadedTest, OperationsFromManyThreadsRunOneAtATime) {
    auto probe = std::make_shared<TavTest::TransportProbe>();
    // A reader takes its time; without the facade's lock the threads would meet in the transport.
    probe->onTransmit = [] { std::this_thread::sleep_for(50us); };
    const TavTest::ScopedProbeTransports transports(probe);
    const ProtocolHandle handle = ProtocolFacade::CreateInstance(Definition(), 0, nullptr);
    ASSERT_NE(handle, 0U);

    constexpr int kThreads = 8;
    constexpr int kOperations = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kOperations; ++i) {
                // The first two bytes carry the thread and iteration numbers and the length is 8,
                // so each call sends a different payload.
                TavTransport::TransportPayload payload{
                    {static_cast<uint8_t>(t), static_cast<uint8_t>(i)}, 8, TavTransport::ReportType::Feature};
                const std::shared_ptr<ProtocolFacade> facade = ProtocolFacade::GetInstance(handle);
                // Even iterations transmit and odd ones receive, so each thread does 20 of each.
                const ProtocolCommandResult result = i % 2 == 0 ? facade->Transmit(payload) : facade->Receive(payload);
                // Failures are counted in an atomic and checked once every thread has joined,
                // instead of being asserted inside the threads.
                failures += result.HasException ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The facade is destroyed only after all threads have joined, so no operation here can meet
    // the destruction guard.
    ProtocolFacade::DestroyInstance(handle);

    EXPECT_EQ(failures, 0);
    // mostInside is the probe's peak number of calls inside the transport at one time. A value of
    // 1 means the facade let only one call in at a time.
    EXPECT_EQ(probe->mostInside, 1) << "two operations ran in the transport at once";
    // Only even iterations transmit: 8 * 40 / 2 = 160 frames.
    EXPECT_EQ(probe->transmitted.size(), static_cast<size_t>(kThreads * kOperations / 2));
}

// Whole card reads and queued-id reads from many threads: the simulated reader must see each
// operation's phrases together, in order, never another operation's phrase in between.
TEST(ProtocolFacadeThreadedTest, NoPhrasesOfTwoOperationsInterleaveAtTheReader) {
    // The presented card has 200 bits, carried in 25 bytes of 0x5C (25 * 8 = 200), so a correct
    // long read reports BitCount 200.
    TavSim::SimulatedReader reader;
    reader.Model()->presentedCards.push_back({0x0107, 200, std::vector<uint8_t>(25, 0x5C)});
    // The facade reaches the reader through this front end, and the front end records every phrase
    // it receives; the checks below read that record.
    TavSim::FeatureReportFrontEnd frontEnd(reader);
    const TavTest::SimulatedFacade facade(frontEnd, 1);
    ASSERT_TRUE(facade.IsOpen());

    // 6 * 30 = 180 operations. Each thread alternates between the two kinds starting from its own
    // parity, so there are 90 card reads and 90 queued-id reads.
    constexpr int kThreads = 6;
    constexpr int kOperations = 30;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kOperations; ++i) {
                if ((t + i) % 2 == 0) {
                    TavProtocol::CardReadPayload payload{};
                    const auto result =
                        facade->GetCardReadPayload(TavProtocol::GetCardDataSizeParameters::Long, payload);
                    // A card read counts as a failure if it raised or returned any bit count other
                    // than the presented 200.
                    failures += result.HasException || payload.BitCount != 200 ? 1 : 0;
                } else {
                    TavProtocol::QueuedIdInformation queued{};
                    // The thread number is passed as the queued-id parameter. Only whether the
                    // read raised is checked, not what it returned.
                    failures += facade->GetQueuedId({static_cast<uint8_t>(t)}, queued).HasException ? 1 : 0;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);

    // Each operation starts with its own first phrase and runs through its whole sequence: a card
    // read asks for the bit count again after the bytes; a queued-id read is its five parts.
    const std::vector<std::vector<uint8_t>> payloadRead = {{0x8E, 0, 0, 0, 0, 0, 0, 0}, {0x8D, 0, 0, 0, 0, 0, 0, 0},
                                                           {0x8D, 1, 0, 0, 0, 0, 0, 0}, {0x8D, 2, 0, 0, 0, 0, 0, 0},
                                                           {0x8D, 3, 0, 0, 0, 0, 0, 0}, {0x8E, 0, 0, 0, 0, 0, 0, 0}};
    const std::vector<std::vector<uint8_t>> received = frontEnd.ReceivedBytes();
    // 90 card reads * 6 phrases + 90 queued-id reads * 5 phrases = 990 phrases. The formula relies
    // on the even split between the two kinds.
    ASSERT_EQ(received.size(), static_cast<size_t>(kThreads * kOperations / 2 * (payloadRead.size() + 5)));
    // Walks the record one operation at a time. A leading 0x8E starts a card read, which must
    // match payloadRead exactly; any other phrase must begin five queued-id parts. A phrase from
    // another operation inside either sequence breaks the match or shifts every later step.
    for (size_t start = 0; start < received.size();) {
        SCOPED_TRACE(start);
        if (received[start][0] == 0x8E) {
            // Stops the walk before reading past the end when a final operation is cut short.
            ASSERT_LE(start + payloadRead.size(), received.size());
            EXPECT_EQ(std::vector(received.begin() + start, received.begin() + start + payloadRead.size()),
                      payloadRead);
            start += payloadRead.size();
            continue;
        }
        ASSERT_LE(start + 5, received.size());
        for (uint8_t part = 0; part < 5; ++part) {
            const std::vector<uint8_t>& phrase = received[start + part];
            // Only the first three bytes of each part are compared: 0x8C, 2 and the part number 0
            // to 4.
            EXPECT_EQ(std::vector(phrase.begin(), phrase.begin() + 3), (std::vector<uint8_t>{0x8C, 2, part}));
        }
        start += 5;
    }
}

// A running operation finishes, one waiting for it is refused, and the facade stays valid until
// the refused thread has left: under AddressSanitizer a freed facade would show here.
TEST(ProtocolFacadeThreadedTest, DestroyLetsTheRunningOperationFinishAndRefusesTheWaitingOne) {
    // The race runs five times, each round with its own probe, gate and handle.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto probe = std::make_shared<TavTest::TransportProbe>();
        Gate transmitting;
        // Every transmit blocks at the gate until the test opens it, so the running Transmit stays
        // inside the transport.
        probe->onTransmit = [&transmitting] { transmitting.Wait(); };
        const TavTest::ScopedProbeTransports transports(probe);
        const ProtocolHandle handle = ProtocolFacade::CreateInstance(Definition(), 0, nullptr);
        ASSERT_NE(handle, 0U);
        // This shared_ptr keeps the facade object alive for the waiting thread after
        // DestroyInstance has removed it from the registry.
        const std::shared_ptr<ProtocolFacade> facade = ProtocolFacade::GetInstance(handle);

        ProtocolCommandResult runningResult{};
        std::thread running([&] {
            TavTransport::TransportPayload payload{{0x8E}, 1, TavTransport::ReportType::Feature};
            runningResult = facade->Transmit(payload);
        });
        // Returns once the running thread has reached the gate inside the transport's transmit.
        transmitting.WaitForWaiter();

        // DestroyInstance is the first call to queue behind the running operation.
        std::thread destroying([handle] { ProtocolFacade::DestroyInstance(handle); });
        // Spins until the handle is unregistered, which DestroyInstance does before it waits for
        // the facade's lock.
        while (ProtocolFacade::GetInstance(handle) != nullptr) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(20ms);  // lets DestroyInstance reach the facade's lock

        // Holds the facade it looked up before the destruction began, as a reader does.
        std::string waitingError;
        // Uses the pointer looked up earlier, so no registry lookup can fail first. Called
        // directly on the facade, Receive lets the guard's runtime_error escape, which the catch
        // records. The exported wrapper in ProtocolFacadeExports_threaded_test turns the same
        // guard into a result record instead.
        std::thread waiting([&] {
            TavTransport::TransportPayload payload{{}, 8, TavTransport::ReportType::Feature};
            try {
                facade->Receive(payload);
            } catch (const std::runtime_error& error) {
                waitingError = error.what();
            }
        });
        std::this_thread::sleep_for(20ms);  // lets the waiting thread queue behind DestroyInstance
        // The gate is still shut here while DestroyInstance is already under way, so a teardown
        // count of 0 shows the device was not closed underneath the running transmit.
        EXPECT_EQ(probe->destroyed, 0) << "the device must stay open while an operation runs";

        // The transmit finishes and frees the lock. The facade was already marked before the
        // waiting Receive queued, so that Receive is refused.
        transmitting.Open();
        running.join();
        waiting.join();
        destroying.join();

        // The operation that was already running completes normally, even though destruction began
        // while it ran.
        EXPECT_FALSE(runningResult.HasException) << runningResult.Message;
        EXPECT_EQ(waitingError, "ProtocolFacade instance is being destroyed");
        // Exactly one teardown took place, and inside being 0 shows no call was still in the
        // transport when it happened.
        EXPECT_EQ(probe->destroyed, 1);
        EXPECT_EQ(probe->inside, 0);
    }
}

// A second CreateInstance is held inside the transport's init while the first facade is looked up,
// used and destroyed. Each of these completing shows that creating one facade does not hold a lock
// the others need.
TEST(ProtocolFacadeThreadedTest, AReaderStillConnectingDoesNotHoldUpTheOthers) {
    auto probe = std::make_shared<TavTest::TransportProbe>();
    Gate connecting;
    std::atomic<int> inits{0};
    probe->onInit = [&](uint32_t) {
        // The post-increment makes this true only for the second init, so the first CreateInstance
        // connects at once and the second stalls at the gate.
        if (inits++ == 1) {
            connecting.Wait();
        }
    };
    const TavTest::ScopedProbeTransports transports(probe);
    const ProtocolHandle open = ProtocolFacade::CreateInstance(Definition(), 0, nullptr);
    ASSERT_NE(open, 0U);

    ProtocolHandle slow = 0;
    // Runs on its own thread because its init blocks at the gate until the test opens it.
    std::thread creating([&slow] { slow = ProtocolFacade::CreateInstance(Definition(), 5, nullptr); });
    connecting.WaitForWaiter();

    // Lookups, operations and destructions go on while the second reader is still connecting.
    const std::shared_ptr<ProtocolFacade> facade = ProtocolFacade::GetInstance(open);
    ASSERT_NE(facade, nullptr);
    TavTransport::TransportPayload payload{{0x8E}, 1, TavTransport::ReportType::Feature};
    EXPECT_FALSE(facade->Transmit(payload).HasException);
    ProtocolFacade::DestroyInstance(open);
    // The first reader's transport was torn down while the second reader was still inside init.
    EXPECT_EQ(probe->destroyed, 1);

    connecting.Open();
    creating.join();
    EXPECT_NE(slow, 0U);
    // The slow creation still registers its facade once the gate opens.
    EXPECT_NE(ProtocolFacade::GetInstance(slow), nullptr);
    ProtocolFacade::DestroyInstance(slow);
}

}  // namespace
