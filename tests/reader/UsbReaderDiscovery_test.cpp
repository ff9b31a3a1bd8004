#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Tavelin.h"
#include "common/FixedText.h"
#include "support/ChildProcess.h"
#include "support/FakeSysfsTree.h"
#include "support/SanitizerRuntime.h"
#include "support/UsbSysfsNamespace.h"

namespace {

using TavCommon::ReadFixedField;

// These run against this machine's own /sys, where no reader of the supported table is expected;
// the discovery of readers in a sysfs tree is tested end to end in a mount namespace.
TEST(UsbReaderDiscovery, NullCountIsRefusedBeforeAnythingIsTouched) {
    TavResult result;
    std::memset(&result, 'x', sizeof result);
    TavCommon::ReaderDefinition readers[1];
    std::memset(readers, 0x5A, sizeof readers);
    Tav_DiscoverUsbReaders(&result, readers, nullptr);
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(ReadFixedField(result.ExceptionType), "");
    EXPECT_EQ(ReadFixedField(result.Message), "Called with null readerCount pointer");
    EXPECT_EQ(ReadFixedField(result.File), "Reader_C");
    EXPECT_EQ(int32_t{result.Line}, 970);
    EXPECT_EQ(ReadFixedField(result.Function), "Tav_DiscoverUsbReaders");
    EXPECT_EQ(result.HasInnerException, 0);
    EXPECT_EQ(readers[0].VendorId, 0x5A5A);
}

TEST(UsbReaderDiscovery, CountThenCopyAndACountThatDiffersIsADiscoveryFailure) {
    TavResult result;
    uint64_t count = 99;
    Tav_DiscoverUsbReaders(&result, nullptr, &count);
    ASSERT_EQ(result.Code, 0) << result.Message;
    EXPECT_EQ(int32_t{result.Line}, 75);
    EXPECT_EQ(ReadFixedField(result.Function), "ExecuteCppMethod");
    EXPECT_EQ(count, Tav::ReaderDiscovery::DiscoverUsbReaders().size());

    std::vector<TavCommon::ReaderDefinition> readers(count + 1);
    Tav_DiscoverUsbReaders(&result, readers.data(), &count);
    EXPECT_EQ(result.Code, 0) << result.Message;

    uint64_t wrong = count + 1;
    std::memset(static_cast<void*>(readers.data()), 0x5A, readers.size() * sizeof readers[0]);
    Tav_DiscoverUsbReaders(&result, readers.data(), &wrong);
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(wrong, count + 1);
    EXPECT_EQ(readers.back().VendorId, 0x5A5A);
    EXPECT_EQ(ReadFixedField(result.ExceptionType), "ElvarinException");
    EXPECT_TRUE(ReadFixedField(result.Message).starts_with("Failed to discover USB readers: Provided readerCount does not match"))
        << result.Message;
    EXPECT_TRUE(ReadFixedField(result.Message).ends_with("buffer size.]")) << result.Message;
    EXPECT_EQ(ReadFixedField(result.File), "Reader_C");
    EXPECT_EQ(int32_t{result.Line}, 984);
    EXPECT_EQ(ReadFixedField(result.Function), "operator()");
    EXPECT_EQ(result.HasInnerException, 1);
    EXPECT_EQ(ReadFixedField(result.InnerExceptionType), "InvalidArgument");
}

constexpr const char* kCannotIsolate = "cannot isolate /sys";

// The address space this process has mapped, from /proc/self/status.
rlim_t MappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;) {
        if (word == "VmSize:") {
            rlim_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// A scan that runs out of memory on the way (an attribute far larger than the address space left)
// is a failure of discovery, not a list that silently lacks the readers it did not reach.
TEST(UsbReaderDiscovery, AScanThatRunsOutOfMemoryIsAFailureNotAShortList) {
    if (!TavTest::SanitizerRuntime().empty()) {
        GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than the lowered limit leaves";
    }
    const std::string outcome = TavTest::InForkedChild([]() -> std::string {
        if (TavTest::IsolateUsbSysfs(false) != 0) {
            return kCannotIsolate;
        }
        try {
            // The device folders cannot go to the real /sys/devices: they live under the /sys/bus mount.
            TavTest::FakeSysfsTree tree("/sys", "/sys/bus/.devices");
            TavTest::FakeUsbDevice reader = TavTest::FakeSysfsTree::Device("1-7", {"hidraw90"});
            reader.idVendor = "5e17";
            reader.idProduct = "0101";
            reader.serial = "SN-0001";
            tree.AddUsbDevice(reader);
            TavTest::FakeUsbDevice other = TavTest::FakeSysfsTree::Device("1-8");
            other.product = "Hub";
            const auto folder = tree.AddUsbDevice(other);
            // A manufacturer of 8 GiB that costs nothing on tmpfs: one line, no newline in it.
            const int file = open((folder / "manufacturer").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (file < 0 || ftruncate(file, off_t{1} << 33) != 0 || close(file) != 0) {
                return "no sparse attribute";
            }
        } catch (const std::exception& error) {
            return std::string("no tree: ") + error.what();
        }
        // Room for the scan itself, not for the attribute.
        const rlim_t mapped = MappedBytes();
        const rlimit limit{mapped + (rlim_t{256} << 20), RLIM_INFINITY};
        if (mapped == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            return "no address space limit";
        }
        try {
            return "returned " + std::to_string(Tav::ReaderDiscovery::DiscoverUsbReaders().size()) + " readers";
        } catch (const Tav::ReaderException& error) {
            return "ReaderException: " + error.Message();
        } catch (const std::exception& error) {
            return error.what();
        }
    });
    if (outcome == kCannotIsolate) {
        GTEST_SKIP() << "no private mount namespace with tmpfs over /sys/bus here";
    }
    EXPECT_EQ(outcome,
              "ReaderException: Failed to discover USB readers: Unknown exception occurred within C++ code. This is "
              "not an Elvarin exception. Message: 'std::bad_alloc' [Protocol Exception: Unknown exception occurred "
              "within C++ code. This is not an Elvarin exception. Message: 'std::bad_alloc']");
}

}  // namespace
