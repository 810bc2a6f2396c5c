/*
 * Tests the framing that carries wire requests and responses. A frame starts with the signature
 * "OVX1" and a flag byte, 0 for a plain body and 1 for a compressed one, followed by the body;
 * bodies of kCompressFromBytes or more are compressed. decodeFrame must return false for anything
 * other than one whole valid frame, and it honours an optional size limit on the decoded message.
 * The tests build messages with the addParameter and value helpers and compare serialized bytes
 * after a round trip. Session tokens are checked last.
 */
#include "exchange/MessageFrame.h"

#include <gtest/gtest.h>

#include "exchange/ContractValues.h"

namespace ovidat::exchange {
namespace {

// The body repeats one byte, so a large body compresses to a small fraction of its size.
wire::Request requestWithBody(std::size_t size)
{
    wire::Request request;
    request.set_service("TAVRO_ReceiveServiceSrv");
    request.set_operation("PlaceDocumentToQueue");
    request.set_session(std::string(32, 'a'));
    addParameter(*request.mutable_parameters(), "DocumentBody", binaryValue(std::string(size, 'r')));
    return request;
}

TEST(MessageFrameTest, SmallMessagesTravelPlainAndLargeOnesCompressed)
{
    // 10 bytes lies below the compression threshold and 100000 lies above it. The large frame must
    // shrink to less than a tenth of the body.
    for (const std::size_t size : {std::size_t{10}, std::size_t{100000}}) {
        const wire::Request request = requestWithBody(size);
        const std::string frame = encodeFrame(request);
        EXPECT_EQ(frame.substr(0, 4), "OVX1");
        EXPECT_EQ(frame[4], size < kCompressFromBytes ? 0 : 1);
        if (size >= kCompressFromBytes) {
            EXPECT_LT(frame.size(), size / 10);
        }
        wire::Request decoded;
        ASSERT_TRUE(decodeFrame(frame, decoded));
        EXPECT_EQ(decoded.SerializeAsString(), request.SerializeAsString());
    }
}

TEST(MessageFrameTest, RefusesWhatIsNotAWholeFrameOrGrowsTooLarge)
{
    const std::string compressed = encodeFrame(requestWithBody(100000));
    const std::string plain = encodeFrame(requestWithBody(10));
    // The cases are: empty input; a cut signature; a wrong signature; an unknown flag byte 2;
    // compressed data missing its last 4 bytes; bytes after the compressed data; and a plain body
    // cut by 3 bytes.
    const std::string cases[] = {
        "",
        "OVX",
        "OVX2" + plain.substr(4),
        plain.substr(0, 4) + '\x02' + plain.substr(5),
        compressed.substr(0, compressed.size() - 4),
        compressed + "trailing",
        plain.substr(0, plain.size() - 3),
    };
    for (const std::string& frame : cases) {
        wire::Request decoded;
        EXPECT_FALSE(decodeFrame(frame, decoded)) << frame.size();
    }
    wire::Request decoded;
    // The third argument bounds the decoded size. The 100000-byte body exceeds 50000 but fits
    // within 200000.
    EXPECT_FALSE(decodeFrame(compressed, decoded, 50000));
    EXPECT_TRUE(decodeFrame(compressed, decoded, 200000));
}

// One parameter of each value kind, with edge content: a Cyrillic string, a negative integer, 2^40
// in an int64, a time with milliseconds, and binary data holding NUL and 0xff bytes. It also holds
// a list of three templates, one binary array item, and a ticket.
wire::Response responseWithEveryKind()
{
    wire::Response response;
    auto& parameters = *response.mutable_result()->mutable_parameters();
    addParameter(parameters, "Result", stringValue("Строка"));
    addParameter(parameters, "i", integerValue(-7));
    addParameter(parameters, "l", int64Value(std::int64_t{1} << 40));
    addParameter(parameters, "b", booleanValue(true));
    addParameter(parameters, "d", dateTimeValue(ContractDateTime(std::chrono::milliseconds(1700000000123))));
    addParameter(parameters, "bin", binaryValue(std::string("\0\xff\x01", 3)));
    wire::Value list;
    for (int i = 0; i < 3; ++i) {
        auto* item = list.mutable_template_list()->add_items();
        item->set_templateid(1100 + i);
        item->set_nameft("Форма " + std::to_string(i));
        item->set_template_ver(i);
    }
    addParameter(parameters, "list", list);
    wire::Value certificates;
    auto* certificate = certificates.mutable_binary_array()->add_items();
    certificate->set_filename("ca.crl");
    certificate->set_filebody(std::string(2000, 'c'));
    certificate->set_filetype(1);
    addParameter(parameters, "certs", certificates);
    wire::Value ticket;
    ticket.mutable_ticket_description()->set_body("<TicketRoot/>");
    addParameter(parameters, "ticket", ticket);
    return response;
}

TEST(MessageFrameTest, EveryKindOfValueRoundTrips)
{
    const wire::Response response = responseWithEveryKind();
    wire::Response decoded;
    ASSERT_TRUE(decodeFrame(encodeFrame(response), decoded));
    EXPECT_EQ(decoded.SerializeAsString(), response.SerializeAsString());
    // Decoding replaces what the message held.
    ASSERT_TRUE(decodeFrame(encodeFrame(wire::Response()), decoded));
    EXPECT_FALSE(decoded.has_result());

    // Texts must be UTF-8 (a plain frame built by hand around the bytes).
    for (const char* operation : {"GetServerUTCTime", "Get\xc3"}) {
        // The frame is built as signature, flag 0 (plain), then a protobuf field. "Get\xc3" ends
        // in a UTF-8 lead byte with no continuation byte, so only that operation must be refused;
        // operation[3] tells the two cases apart.
        std::string frame(kFrameSignature);
        frame += '\0';
        frame += '\x12';  // field 2 (operation), length-delimited
        // Both lengths are under 128, so a single byte is a whole varint.
        frame += static_cast<char>(std::string_view(operation).size());
        frame += operation;
        wire::Request request;
        EXPECT_EQ(decodeFrame(frame, request), operation[3] != '\xc3') << operation;
    }
}

TEST(MessageFrameTest, ALargeBinaryValueIsHeldOnceAtItsSize)
{
    // Over the 50,000,000 bytes up to which protobuf's own parser reserves a field
    // (beyond that it grows by doubling and holds the body twice for a moment).
    const std::size_t size = 52'000'000;
    const std::string frame = encodeFrame(requestWithBody(size));
    wire::Request decoded;
    ASSERT_TRUE(decodeFrame(frame, decoded));
    const std::string& body = decoded.parameters(0).value().binary_value();
    EXPECT_EQ(body.size(), size);
    // A capacity equal to the size shows the decoder reserved the field exactly once instead of
    // growing it.
    EXPECT_EQ(body.capacity(), size);
    EXPECT_EQ(body.find_first_not_of('r'), std::string::npos);
}

TEST(MessageFrameTest, SessionTokens)
{
    // Only 32 lower-case hex characters are accepted. Upper case, 16 characters and the empty
    // string are refused.
    EXPECT_TRUE(isSessionToken("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(isSessionToken("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(isSessionToken("0123456789abcdef"));
    EXPECT_FALSE(isSessionToken(""));
}

}  // namespace
}  // namespace ovidat::exchange
