#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "Exception.h"
#include "sim/PseudoTerminal.h"
#include "sim/SerialDefinition.h"
#include "support/ChildProcess.h"
#include "support/OpenDescriptorCount.h"
#include "support/SanitizerRuntime.h"
#include "transport/SerialTransport.h"
#include "transport/TransportException.h"

namespace {

// The terminal device whose reads this program's read() refuses while it is not 0.
dev_t& RefusedReadDevice() {
    static dev_t device = 0;
    return device;
}

// Not EIO: a hang-up has a message of its own.
constexpr int kRefusedReadError = ENXIO;

// The terminal device whose new line settings this program's ioctl() refuses while it is not 0.
dev_t& RefusedSettingsDevice() {
    static dev_t device = 0;
    return device;
}

// What a driver that cannot take a setting (a rate it has no divisor for) answers.
constexpr int kRefusedSettingsError = EINVAL;

bool IsTheDevice(int descriptor, dev_t device) {
    struct stat status {};
    return device != 0 && ::fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == device;
}

}  // namespace

// A pseudo-terminal refuses a read only once it is hung up; this program's own read() refuses the
// reads of one terminal device on demand, and passes every other read to the kernel.
extern "C" ssize_t read(int descriptor, void* buffer, size_t size) {
    struct stat status {};
    if (const dev_t refused = RefusedReadDevice();
        refused != 0 && ::fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == refused) {
        errno = kRefusedReadError;
        return -1;
    }
    return syscall(SYS_read, descriptor, buffer, size);
}

// A pseudo-terminal takes any settings it can read; this program's own ioctl() refuses new line
// settings for one terminal device on demand, and passes every other request to the kernel.
extern "C" int ioctl(int descriptor, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == TCSETS2 && IsTheDevice(descriptor, RefusedSettingsDevice())) {
        errno = kRefusedSettingsError;
        return -1;
    }
    return static_cast<int>(syscall(SYS_ioctl, descriptor, request, argument));
}

namespace {

// While it lives, every read of the terminal by that name fails.
class RefusedReads {
public:
    explicit RefusedReads(const std::string& terminal) {
        struct stat status {};
        EXPECT_EQ(::stat(terminal.c_str(), &status), 0) << terminal;
        RefusedReadDevice() = status.st_rdev;
    }
    ~RefusedReads() { RefusedReadDevice() = 0; }
    RefusedReads(const RefusedReads&) = delete;
    RefusedReads& operator=(const RefusedReads&) = delete;
};

using TavTest::OpenDescriptorCount;

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using TavTransport::SerialTransport;
using TavTransport::TransportException;
using TavTransport::TransportPayload;

TransportPayload Payload(const Bytes& bytes) {
    return TransportPayload{bytes, static_cast<uint16_t>(bytes.size()), TavTransport::ReportType::Feature};
}

// What a call threw, as one text: a line error with its category and code, a transport error's
// message.
template <typename Call>
std::string FailureOf(Call call) {
    try {
        call();
    } catch (const std::system_error& error) {
        return std::string(error.what()) + " (" + error.code().category().name() + " " +
               std::to_string(error.code().value()) + ")";
    } catch (const TransportException& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return std::string("unexpected: ") + error.what();
    }
    return "no exception";
}

// FailureOf a call made in a forked child whose open-file limit is 0: the descriptors already open
// stay usable, but poll() refuses even one of them (EINVAL). An alarm ends a call that never
// returns, and the text then says so.
template <typename Call>
std::string FailureWithoutDescriptors(Call call) {
    return TavTest::InForkedChild(
        [&call]() -> std::string {
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = 0;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return "open-file limit not lowered: " + std::generic_category().message(errno);
            }
            return FailureOf(call);
        },
        10);
}

template <typename Action>
TransportException CaughtTransportException(Action action) {
    try {
        action();
    } catch (const TransportException& error) {
        return error;
    }
    ADD_FAILURE() << "no TransportException";
    return TransportException("none", "none", 0, "none");
}

TEST(SerialTransportSettingsTest, EveryBadSettingIsRefusedBeforeAPortIsTouched) {
    struct Case {
        const char* name;
        void (*spoil)(TavCommon::SerialPortSettings&);
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"baud 0, data bits 0",
         [](auto& s) {
             s.BaudRate = 0;
             s.DataBits = 0;
         },
         "Invalid baud rate specified for SerialTransport", 98},
        {"data bits 0", [](auto& s) { s.DataBits = 0; }, "Invalid data bits specified for SerialTransport", 102},
        {"data bits 5", [](auto& s) { s.DataBits = 5; }, "Invalid data bits specified for SerialTransport", 102},
        {"data bits 255", [](auto& s) { s.DataBits = 255; }, "Invalid data bits specified for SerialTransport", 102},
        {"no port name", [](auto& s) { s.PortName[0] = '\0'; }, "Port name cannot be empty for SerialTransport", 106},
        {"byte size 0", [](auto& s) { s.ByteSize = 0; }, "Byte size must be greater than 0 for SerialTransport", 110},
        {"byte size -8", [](auto& s) { s.ByteSize = -8; }, "Byte size must be greater than 0 for SerialTransport", 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = TavTest::SerialDefinition("/dev/does-not-exist");
        c.spoil(definition.SerialPortSettings);
        const auto error = CaughtTransportException([&] { SerialTransport transport(definition); });
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.File(), "SerialTransport");
        EXPECT_EQ(error.Line(), c.line);
        EXPECT_EQ(error.Function(), "validatePortSettings");
    }
}

TEST(SerialTransportSettingsTest, PortNameIsReadWithinItsField) {
    auto definition = TavTest::SerialDefinition("");
    std::memset(definition.SerialPortSettings.PortName, 'x', sizeof definition.SerialPortSettings.PortName);
    SerialTransport transport(definition);
    try {
        transport.init(0);
        FAIL() << "a 256-character name opened";
    } catch (const mn::CppLinuxSerial::Exception& error) {
        EXPECT_NE(std::string(error.what()).find('"' + std::string(256, 'x') + '"'), std::string::npos);
    }
}

TEST(SerialTransportSettingsTest, ReceiveDelayOutsideOneTo25500IsRefused) {
    SerialTransport transport(TavTest::SerialDefinition("/dev/does-not-exist"));
    for (uint32_t delay : {0u, 25501u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(delay);
        const auto error = CaughtTransportException([&] { transport.setReceiveDelayMs(delay); });
        EXPECT_EQ(error.Message(),
                  "Receive delay must be between 1 and 25500 ms for SerialTransport, got " + std::to_string(delay));
    }
    EXPECT_EQ(transport.receiveDelayMs(), 25u);
    transport.setReceiveDelayMs(25500);
    EXPECT_EQ(transport.receiveDelayMs(), 25500u);
}

TEST(SerialTransportSettingsTest, NothingMovesBeforeInit) {
    SerialTransport transport(TavTest::SerialDefinition("/dev/does-not-exist"));
    auto payload = Payload({0xFA});
    const auto transmit = CaughtTransportException([&] { transport.transmit(payload); });
    EXPECT_EQ(transmit.Message(), "Serial port not connected. Run init() first.");
    EXPECT_EQ(transmit.Line(), 62);
    const auto receive = CaughtTransportException([&] { transport.receive(payload); });
    EXPECT_EQ(receive.Message(), "[SerialTransport] Serial port not connected. Run init() first.");
    EXPECT_EQ(receive.Line(), 44);
    EXPECT_NO_THROW(transport.discardPendingInput());
}

// An init that fails, at the open or at the line's settings, leaves nothing open and nothing to send on.
TEST(SerialTransportSettingsTest, FailedInitLeavesTheTransportUnconnected) {
    struct Case {
        const char* name;
        bool existing;  // a line whose settings are refused; else a port that does not exist
        std::string (*what)(const std::string& port);
    };
    const Case cases[] = {
        {"no such port", false,
         [](const std::string& port) {
             return "Could not open device \"" + port +
                    "\". Is the device name correct and do you have read/write permissions?";
         }},
        {"settings refused", true,
         [](const std::string& port) {
             return "Could not apply the line settings to \"" + port +
                    "\": " + std::generic_category().message(kRefusedSettingsError);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavTest::PseudoTerminal pty;
        const std::string port = c.existing ? pty.SlaveName() : "/dev/does-not-exist";
        struct stat status {};
        if (c.existing) {
            ASSERT_EQ(::stat(port.c_str(), &status), 0) << port;
        }
        const size_t before = OpenDescriptorCount();
        SerialTransport transport(TavTest::SerialDefinition(port));
        RefusedSettingsDevice() = status.st_rdev;
        try {
            transport.init(0);
            ADD_FAILURE() << "init succeeded";
        } catch (const mn::CppLinuxSerial::Exception& error) {
            EXPECT_TRUE(std::string(error.what()).ends_with(c.what(port))) << error.what();
        }
        RefusedSettingsDevice() = 0;
        EXPECT_EQ(OpenDescriptorCount(), before);
        auto payload = Payload({0xFA});
        EXPECT_THROW(transport.transmit(payload), TransportException);
    }
}

class SerialTransportPtyTest : public ::testing::Test {
protected:
    TavTest::PseudoTerminal pty_;
    SerialTransport transport_{TavTest::SerialDefinition(pty_.SlaveName())};
};

TEST_F(SerialTransportPtyTest, InitConfiguresTheLineFromTheDefinition) {
    auto definition = TavTest::SerialDefinition(pty_.SlaveName(), 250000);
    definition.SerialPortSettings.StopBits = static_cast<uint8_t>(TavCommon::SerialPortStopBits::Two);
    definition.SerialPortSettings.FlowControl = static_cast<uint8_t>(TavCommon::SerialPortFlowControl::DtrDsr);
    SerialTransport transport(definition);
    transport.init(5);

    const int fd = ::open(pty_.SlaveName().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_NE(fd, -1);
    termios2 tty{};
    ASSERT_EQ(::ioctl(fd, TCGETS2, &tty), 0);
    ::close(fd);
    EXPECT_EQ(tty.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
    EXPECT_EQ(tty.c_ospeed, 250000u);
    EXPECT_EQ(tty.c_ispeed, 250000u);
    EXPECT_EQ(tty.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(tty.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
    EXPECT_EQ(tty.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tty.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(tty.c_cc[VTIME], 0);
    EXPECT_EQ(tty.c_cc[VMIN], 0);
}

TEST_F(SerialTransportPtyTest, TransmitSendsThePhraseWhole) {
    transport_.init(0);
    auto payload = Payload({0xFA, 0x09, 0x82, 0x01, 0x02, 0x00, 0x00});
    transport_.transmit(payload);
    EXPECT_EQ(pty_.Read(1000), payload.data);
}

TEST_F(SerialTransportPtyTest, ReceiveReturnsTheReplyWhateverLengthWasAsked) {
    transport_.init(0);
    const Bytes reply{0x05, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x01, 0x90, 0x00};
    pty_.Write(reply);
    auto payload = Payload({0xFA, 0x05, 0x00, 0x00, 0x08});
    payload.length = 8;
    EXPECT_EQ(transport_.receive(payload), reply);
}

TEST_F(SerialTransportPtyTest, ASilentReaderYieldsNothingAfterTheWindow) {
    transport_.init(0);
    auto payload = Payload({});
    const auto start = Clock::now();
    EXPECT_TRUE(transport_.receive(payload).empty());
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, milliseconds(100));
    EXPECT_LT(elapsed, milliseconds(1000));
}

TEST_F(SerialTransportPtyTest, ReceiveDelayPacesTheWindowOnALiveConnection) {
    transport_.init(0);
    transport_.setReceiveDelayMs(60);
    auto payload = Payload({});
    auto start = Clock::now();
    EXPECT_TRUE(transport_.receive(payload).empty());
    // The first multiple of 60 ms above 99 ms.
    EXPECT_GE(Clock::now() - start, milliseconds(120));

    // One quiet delay ends a reply; a delay of 1 ms gives a window of 100 ms, far enough apart to
    // tell which of them ended it on a loaded machine.
    transport_.setReceiveDelayMs(1);
    pty_.Write({0x90, 0x00});
    ASSERT_TRUE(pty_.WaitUntilDelivered(2));
    start = Clock::now();
    EXPECT_EQ(transport_.receive(payload), (Bytes{0x90, 0x00}));
    EXPECT_GE(Clock::now() - start, milliseconds(1));
    EXPECT_LT(Clock::now() - start, milliseconds(100));
}

TEST_F(SerialTransportPtyTest, InputFromBeforeACommandIsDropped) {
    pty_.Write({0xEE, 0xEE});
    ASSERT_TRUE(pty_.WaitUntilDelivered(2));
    transport_.init(0);
    auto payload = Payload({});
    pty_.Write({0x0D, 0x03});
    EXPECT_EQ(transport_.receive(payload), (Bytes{0x0D, 0x03}));

    pty_.Write({0x0C, 0x90, 0x00});  // a reply that came too late for its command
    ASSERT_TRUE(pty_.WaitUntilDelivered(3));
    transport_.discardPendingInput();
    pty_.Write({0x90, 0x00});
    EXPECT_EQ(transport_.receive(payload), (Bytes{0x90, 0x00}));
}

TEST_F(SerialTransportPtyTest, InitAgainReopensWithoutLeaking) {
    transport_.init(0);
    const size_t open = OpenDescriptorCount();
    transport_.init(0);
    EXPECT_EQ(OpenDescriptorCount(), open);
    auto payload = Payload({0xFA, 0x03, 0x00, 0x00, 0x00});
    transport_.transmit(payload);
    EXPECT_EQ(pty_.Read(1000), payload.data);
}

// A line that fails under a receive fails it with its own error: a hang-up says the device is gone,
// any other read or wait the kernel refuses names it and the reason, never what the count of a
// failed read would make of the buffer, and a refused wait is never taken for a wait to try again.
// The port closes behind each.
TEST(SerialTransportLineFailureTest, AFailedReadFailsReceiveWithTheLinesError) {
    enum class Fault {
        HangUp,       // the master closed
        ReadRefused,  // the line's reads are refused
        WaitRefused,  // poll() refuses the line: the receive runs where no descriptor may be open
    };
    struct Case {
        const char* name;
        Fault fault;
        int error;
        std::string (*what)(const std::string& slave);
    };
    const Case cases[] = {
        {"hung up", Fault::HangUp, EIO,
         [](const std::string& slave) {
             return "Serial device gone: " + slave + ": " + std::generic_category().message(EIO);
         }},
        {"read refused", Fault::ReadRefused, kRefusedReadError,
         [](const std::string& slave) {
             return "Reading from serial port " + slave +
                    " failed: " + std::generic_category().message(kRefusedReadError);
         }},
        {"wait refused", Fault::WaitRefused, EINVAL,
         [](const std::string& slave) {
             return "Waiting on serial port " + slave + " failed: " + std::generic_category().message(EINVAL);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavTest::PseudoTerminal pty;
        const bool hangUp = c.fault == Fault::HangUp;
        // A hang-up closes the master.
        const size_t before = OpenDescriptorCount() - (hangUp ? 1 : 0);
        {
            SerialTransport transport(TavTest::SerialDefinition(pty.SlaveName()));
            transport.init(0);
            auto payload = Payload({0xFA, 0x0D, 0x01, 0x00, 0x00});
            std::string failure;
            switch (c.fault) {
            case Fault::HangUp:
                pty.CloseMaster();
                failure = FailureOf([&] { transport.receive(payload); });
                break;
            case Fault::ReadRefused: {
                // A reply waiting, so that the receive goes on to read it.
                pty.Write({0x90});
                ASSERT_TRUE(pty.WaitUntilDelivered(1));
                const RefusedReads refused(pty.SlaveName());
                failure = FailureOf([&] { transport.receive(payload); });
                break;
            }
            case Fault::WaitRefused:
                failure = FailureWithoutDescriptors([&] { transport.receive(payload); });
                break;
            }
            EXPECT_EQ(failure, c.what(pty.SlaveName()) + " (system " + std::to_string(c.error) + ")");
            if (hangUp) {
                const auto error = CaughtTransportException([&] { transport.transmit(payload); });
                EXPECT_TRUE(error.Message().starts_with("Failed to transmit over serial port. Message: '"))
                    << error.Message();
                EXPECT_TRUE(error.Message().ends_with(std::generic_category().message(EIO) + "'")) << error.Message();
                EXPECT_EQ(error.File(), "LinuxComPort");
                EXPECT_EQ(error.Line(), 81);
                EXPECT_EQ(error.Function(), "Send");
            } else {
                // Opening the line again closes the port the read failed on, and the line carries
                // phrases as before.
                const size_t open = OpenDescriptorCount();
                EXPECT_NO_THROW(transport.init(0));
                EXPECT_EQ(OpenDescriptorCount(), open);
                transport.transmit(payload);
                EXPECT_EQ(pty.Read(1000), payload.data);
            }
        }
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
}

// A write the line stops taking waits for the line to take more. When that wait is refused, the
// transmit fails at once with the reason, never with the time-out of a line that stayed full.
TEST(SerialTransportLineFailureTest, ARefusedWaitOnAFullLineFailsTransmitWithTheReason) {
    if (!TavTest::SanitizerRuntime().empty()) {
        // The message of the line's error is read through a check of its type, which probes memory
        // through a pipe: a child with no descriptor left to open reports a false bad type.
        GTEST_SKIP() << "under a sanitizer, which needs descriptors of its own";
    }
    TavTest::PseudoTerminal pty;
    // A rate that sends the phrase in well under a second: a refusal taken for a full line would
    // hold the transmit for its deadline of little over a second before failing it.
    SerialTransport transport(TavTest::SerialDefinition(pty.SlaveName(), 4'000'000));
    transport.init(0);
    // Far more than a pseudo-terminal holds while nobody reads its master.
    TransportPayload payload{Bytes(256 * 1024, 0x5A), 0, TavTransport::ReportType::Feature};
    EXPECT_EQ(FailureWithoutDescriptors([&] { transport.transmit(payload); }),
              "Failed to transmit over serial port. Message: 'Waiting on serial port " + pty.SlaveName() +
                  " failed: " + std::generic_category().message(EINVAL) + "'");
}

}  // namespace
