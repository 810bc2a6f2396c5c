#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
class MessageLite;
}

// The frame around every message body of the exchange: a 4-byte signature
// "OVX1", one flags byte (bit 0: the rest is zlib-compressed) and the
// serialized protocol buffer (docs/protocol.md).
namespace ovidat::exchange {

inline constexpr std::string_view kFrameSignature = "OVX1";
inline constexpr unsigned char kFrameCompressed = 0x01;
// Messages from this size on are compressed.
inline constexpr std::size_t kCompressFromBytes = 512;
// The largest message a decoder accepts after decompression.
inline constexpr std::size_t kDefaultMaxMessageBytes = std::size_t{256} << 20;

// Serializes the message into a frame; compressed when it is large enough.
std::string encodeFrame(const google::protobuf::MessageLite& message);

// Parses a frame into message; false (message unspecified) for anything that is
// not a well-formed frame of that message type or grows beyond maxBytes.
bool decodeFrame(std::string_view frame, google::protobuf::Message& message,
                 std::size_t maxBytes = kDefaultMaxMessageBytes);

}  // namespace ovidat::exchange
