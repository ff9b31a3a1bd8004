/*
 * Checks that exceptions thrown through TAV_THROW carry their message and throw site, and that a
 * ReaderException built around a ProtocolCommandResult fills a TavResult record. The throw tests
 * compare the file base name, line, function and the shared family type name. The record tests
 * check the outer and inner fields, long texts cut to their fields, and inner texts that fill
 * their fields with no terminating NUL. FailedResult supplies the failed inner result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Tavelin.h"
#include "common/SourceLocation.h"
#include "core/ProtocolException.h"
#include "support/FixedField.h"
#include "transport/TransportException.h"

namespace {

// TavResult is packed: its fields are read by value (int32_t{...}), never bound to references.

ProtocolCommandResult FailedResult(const char* message, int32_t line) {
    // Value-initialised, so every field left unset below is zero and every text starts empty.
    ProtocolCommandResult result{};
    result.HasException = true;
    std::strcpy(result.ExceptionType, "ElvarinException");
    std::strcpy(result.Message, message);
    std::strcpy(result.File, "GetLuidWithFeatureReportProtocol");
    result.Line = line;
    std::strcpy(result.Function, "ValidateResponse");
    return result;
}

// The recorded file is the base name without folder or extension, and the function is TestBody,
// the method that gtest's TEST macro defines.
TEST(ElvarinExceptionTest, RecordsThrowSiteWithFileBaseName) {
    try {
        TAV_THROW(TavProtocol::ProtocolException, "boom");
        // Reached only if TAV_THROW returned instead of throwing.
        FAIL();
    } catch (const ElvarinException& error) {
        EXPECT_STREQ(error.what(), "boom");
        EXPECT_EQ(error.File(), "Exceptions_test");
        EXPECT_GT(error.Line(), 0);
        EXPECT_EQ(error.Function(), "TestBody");
        EXPECT_EQ(error.TypeName(), "ElvarinException");
    }
}

// Thrown from inside a lambda, the recorded function is the closure's call operator rather than
// the enclosing test body.
TEST(ElvarinExceptionTest, LambdaThrowSiteIsNamedOperatorCall) {
    const auto fail = [] { TAV_THROW(TavTransport::TransportException, std::string("from a lambda")); };
    try {
        fail();
        FAIL();
    } catch (const TavTransport::TransportException& error) {
        EXPECT_EQ(error.Function(), "operator()");
        EXPECT_EQ(error.File(), "Exceptions_test");
    }
}

TEST(ElvarinExceptionTest, EveryDerivedClassReportsTheFamilyTypeName) {
    EXPECT_EQ(TavProtocol::ProtocolException("m", "f", 1, "g").TypeName(), "ElvarinException");
    EXPECT_EQ(TavTransport::TransportException("m", "f", 1, "g").TypeName(), "ElvarinException");
    EXPECT_EQ(Tav::ReaderException("m", "f", 1, "g").TypeName(), "ElvarinException");
}

// Each case passes nullptr for exactly one of message, file and function; the constructor must
// refuse it with a std::logic_error that names that argument.
TEST(ElvarinExceptionTest, NullTextIsALogicErrorNamingIt) {
    const struct {
        std::function<void()> construct;
        std::string what;
    } cases[] = {
        {[] { ElvarinException(static_cast<const char*>(nullptr), "f", 1, "g"); }, "message"},
        {[] { ElvarinException("m", nullptr, 1, "g"); }, "file"},
        {[] { ElvarinException(std::string("m"), "f", 1, nullptr); }, "function"},
    };
    for (const auto& c : cases) {
        try {
            c.construct();
            ADD_FAILURE() << "a null " << c.what << " was taken";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()), "ElvarinException constructed with a null " + c.what);
        }
    }
}

TEST(ReaderExceptionTest, CarriesTheFailedProtocolResult) {
    const Tav::ReaderException error("Failed", FailedResult("Timeout", -1), "Reader", 42, "SetLuid");
    EXPECT_STREQ(error.what(), "Failed [Protocol Exception: Timeout]");

    TavResult record;
    // Every byte starts as 0x5A, so any field that PopulateTavResult leaves unwritten fails its
    // check.
    std::memset(&record, 0x5A, sizeof record);
    error.PopulateTavResult(record);
    using TavTest::HoldsPaddedText;
    EXPECT_EQ(record.Code, 1);
    EXPECT_TRUE(HoldsPaddedText(record.ExceptionType, "ElvarinException"));
    EXPECT_TRUE(HoldsPaddedText(record.Message, "Failed [Protocol Exception: Timeout]"));
    EXPECT_TRUE(HoldsPaddedText(record.File, "Reader"));
    EXPECT_EQ(int32_t{record.Line}, 42);
    EXPECT_TRUE(HoldsPaddedText(record.Function, "SetLuid"));
    // The inner fields are copied from FailedResult, its negative line -1 included.
    EXPECT_EQ(record.HasInnerException, 1);
    EXPECT_TRUE(HoldsPaddedText(record.InnerExceptionType, "ElvarinException"));
    EXPECT_TRUE(HoldsPaddedText(record.InnerMessage, "Timeout"));
    EXPECT_TRUE(HoldsPaddedText(record.InnerFile, "GetLuidWithFeatureReportProtocol"));
    EXPECT_EQ(int32_t{record.InnerLine}, -1);
    EXPECT_TRUE(HoldsPaddedText(record.InnerFunction, "ValidateResponse"));
}

TEST(ReaderExceptionTest, ResultWithoutExceptionLeavesMessageAndEmptiesInnerFields) {
    ProtocolCommandResult success{};
    // A default ProtocolCommandResult has HasException false, so what() gets no bracketed suffix
    // and the record gets no inner exception.
    const Tav::ReaderException error("Failed", success, "Reader", 7, "Init");
    EXPECT_STREQ(error.what(), "Failed");

    TavResult record;
    std::memset(&record, 0x5A, sizeof record);
    error.PopulateTavResult(record);
    // The inner texts are emptied by writing only their first byte, and InnerLine is set to 0.
    EXPECT_EQ(record.HasInnerException, 0);
    EXPECT_EQ(record.InnerExceptionType[0], '\0');
    EXPECT_EQ(record.InnerMessage[0], '\0');
    EXPECT_EQ(record.InnerFile[0], '\0');
    EXPECT_EQ(int32_t{record.InnerLine}, 0);
    EXPECT_EQ(record.InnerFunction[0], '\0');
    EXPECT_EQ(static_cast<unsigned char>(record.InnerMessage[1]), 0x5A);  // the rest stays the caller's
}

TEST(ReaderExceptionTest, LongTextsAreCutToTheirFields) {
    const std::string message(3000, 'm');
    const Tav::ReaderException error(message, "Reader", 1, std::string(300, 'f').c_str());
    TavResult record;
    std::memset(&record, 0x5A, sizeof record);
    error.PopulateTavResult(record);
    // The record keeps the first 2047 characters of the message and, below, 255 of the function
    // name.
    EXPECT_TRUE(TavTest::HoldsPaddedText(record.Message, message.substr(0, 2047)));
    EXPECT_TRUE(TavTest::HoldsPaddedText(record.Function, std::string(255, 'f')));
}

// A result whose texts fill their fields to the last byte is read within the fields.
TEST(ReaderExceptionTest, InnerTextsWithoutNulStayWithinTheirFields) {
    ProtocolCommandResult result;
    // Every byte is 'x', so no text field of the result has a terminating NUL; only HasException
    // and Line are then set to usable values.
    std::memset(&result, 'x', sizeof result);
    result.HasException = true;
    result.Line = 9;
    const Tav::ReaderException error("Failed", result, "Reader", 1, "Init");
    // The inner texts are read up to the end of their fields: 2048 characters for the message and
    // 256 for the function.
    EXPECT_EQ(error.InnerMessage(), std::string(2048, 'x'));
    EXPECT_EQ(error.InnerFunction(), std::string(256, 'x'));

    TavResult record{};
    error.PopulateTavResult(record);
    // The 28-character prefix "Failed [Protocol Exception: " leaves room for 2047 - 28 = 2019 of
    // the inner message's characters.
    EXPECT_TRUE(TavTest::HoldsPaddedText(record.Message, "Failed [Protocol Exception: " + std::string(2019, 'x')));
    EXPECT_TRUE(TavTest::HoldsPaddedText(record.InnerMessage, std::string(2047, 'x')));
    EXPECT_TRUE(TavTest::HoldsPaddedText(record.InnerExceptionType, std::string(255, 'x')));
    EXPECT_EQ(int32_t{record.InnerLine}, 9);
}

}  // namespace
