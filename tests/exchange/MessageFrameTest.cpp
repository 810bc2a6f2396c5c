#include "exchange/MessageFrame.h"

#include <gtest/gtest.h>

#include "exchange/ContractValues.h"

namespace ovidat::exchange {
namespace {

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
    EXPECT_FALSE(decodeFrame(compressed, decoded, 50000));
    EXPECT_TRUE(decodeFrame(compressed, decoded, 200000));
}

TEST(MessageFrameTest, SessionTokens)
{
    EXPECT_TRUE(isSessionToken("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(isSessionToken("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(isSessionToken("0123456789abcdef"));
    EXPECT_FALSE(isSessionToken(""));
}

}  // namespace
}  // namespace ovidat::exchange
