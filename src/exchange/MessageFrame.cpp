/*
 * Writes and reads the exchange frame: encodeFrame puts the signature and a flags byte before the
 * serialized message, zlib-compressing it at level 1 when it is kCompressFromBytes or larger, and
 * decodeFrame checks that header and parses the payload. Parsing runs from the payload as it
 * stands or through InflateInputStream, which inflates 64 KiB at a time, into a CodedInputStream
 * whose total limit caps the decoded size; mergeFields and mergeSubMessage then walk the fields by
 * reflection. A compressed frame is accepted only when the zlib stream ends exactly with the
 * payload.
 */
#include "exchange/MessageFrame.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/gzip_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/wire_format.h>
#include <google/protobuf/wire_format_lite.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace ovidat::exchange {
namespace {

namespace io = google::protobuf::io;

// Four signature bytes plus the flags byte; the payload starts at offset 5.
constexpr std::size_t kHeaderBytes = 5;
// Size of the buffer each inflate call fills; a 200 KiB message arrives in four chunks of at most
// 64 KiB.
constexpr int kInflateChunk = 64 * 1024;

// Inflates one zlib stream chunk by chunk for the parser; remembers whether
// the stream ended exactly at the end of the input.
class InflateInputStream : public io::ZeroCopyInputStream {
public:
    explicit InflateInputStream(std::string_view input) : buffer_(kInflateChunk)
    {
        // zlib takes its input through a non-const pointer; inflate only reads it, so the view's
        // bytes stay unchanged.
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        // decodeFrame refuses payloads over INT_MAX bytes, so the size fits.
        stream_.avail_in = static_cast<uInt>(input.size());
        // A failed init leaves failed_ set, so the first Next returns false; the destructor still
        // calls inflateEnd.
        failed_ = inflateInit(&stream_) != Z_OK;
    }
    ~InflateInputStream() override { inflateEnd(&stream_); }
    InflateInputStream(const InflateInputStream&) = delete;
    InflateInputStream& operator=(const InflateInputStream&) = delete;

    bool Next(const void** data, int* size) override
    {
        // After BackUp, the unread tail of the last chunk is handed out again before anything new
        // is inflated: with lastSize_ 65536 and BackUp(100), this gives buffer_ + 65436 with size
        // 100.
        if (backedUp_ > 0) {
            *data = buffer_.data() + lastSize_ - backedUp_;
            *size = backedUp_;
            backedUp_ = 0;
            return true;
        }
        if (failed_ || ended_) return false;
        stream_.next_out = buffer_.data();
        stream_.avail_out = kInflateChunk;
        // Each call overwrites buffer_, which is why only the latest chunk can be backed up.
        const int result = inflate(&stream_, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended_ = true;
        } else if (result != Z_OK) {
            // Any zlib result other than Z_OK or the stream end, such as corrupt data, ends the
            // stream for good.
            failed_ = true;
            return false;
        }
        // Bytes written this round: avail_out counts what is left of the 64 KiB buffer.
        lastSize_ = kInflateChunk - static_cast<int>(stream_.avail_out);
        count_ += lastSize_;
        if (lastSize_ == 0) {
            // No progress without an end: the input is truncated.
            if (!ended_) failed_ = true;
            return false;
        }
        *data = buffer_.data();
        *size = lastSize_;
        return true;
    }
    void BackUp(int count) override
    {
        backedUp_ = count;
    }
    // Skips by reading: when a chunk reaches past the remaining count, the excess is backed up, so
    // Skip(70000) over 65536-byte chunks reads one whole chunk and backs up 61072 bytes of the
    // next.
    bool Skip(int count) override
    {
        const void* data = nullptr;
        int size = 0;
        while (count > 0 && Next(&data, &size)) {
            if (size > count) {
                BackUp(size - count);
                return true;
            }
            count -= size;
        }
        // False when the stream ended or failed before count bytes were passed.
        return count == 0;
    }
    // Bytes delivered to the reader: a backed-up tail was counted when inflated but has not been
    // consumed.
    std::int64_t ByteCount() const override { return count_ - backedUp_; }

    // True only when inflate reported the stream end, no error occurred and no input bytes follow
    // the zlib stream.
    bool endedCleanly() const { return ended_ && !failed_ && stream_.avail_in == 0; }

private:
    z_stream stream_{};
    std::vector<Bytef> buffer_;
    int lastSize_ = 0;
    int backedUp_ = 0;
    std::int64_t count_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

using google::protobuf::FieldDescriptor;
using google::protobuf::internal::WireFormat;
using google::protobuf::internal::WireFormatLite;

bool mergeFields(io::CodedInputStream& input, google::protobuf::Message& message);

// A length-delimited sub-message, within its own limit and the recursion budget.
bool mergeSubMessage(io::CodedInputStream& input, google::protobuf::Message& message, const FieldDescriptor& field)
{
    int length = 0;
    if (!input.ReadVarintSizeAsInt(&length)) return false;
    // The limit keeps the sub-message's fields within its length; a budget below zero means the
    // recursion depth is used up.
    const auto [limit, budget] = input.IncrementRecursionDepthAndPushLimit(length);
    const auto* reflection = message.GetReflection();
    // A repeated field gets a new element; a singular one is merged into the message already
    // there, as repeated occurrences of a singular message field are merged on the wire.
    google::protobuf::Message* sub =
        field.is_repeated() ? reflection->AddMessage(&message, &field) : reflection->MutableMessage(&message, &field);
    if (budget < 0 || !mergeFields(input, *sub)) return false;
    return input.DecrementRecursionDepthAndPopLimit(limit);
}

// Parses the fields of one message up to the stream's current limit. Binary
// fields are read into a string of exactly their size and moved into the
// message: protobuf's own parser reserves at most 50,000,000 bytes for a
// field and then grows it by doubling, which holds a large template body
// twice in memory for a moment. Everything else goes to protobuf's parser of
// single fields (UTF-8 checks of texts, unknown fields skipped).
bool mergeFields(io::CodedInputStream& input, google::protobuf::Message& message)
{
    const auto* descriptor = message.GetDescriptor();
    // ReadTag returns 0 at the pushed limit or the end of input, which ends the loop.
    while (const std::uint32_t tag = input.ReadTag()) {
        // A stray end-group tag at this level makes the message malformed.
        if (WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_END_GROUP) return false;
        // Null for a field number the descriptor lacks; such a field falls to the last branch.
        const FieldDescriptor* field = descriptor->FindFieldByNumber(WireFormatLite::GetTagFieldNumber(tag));
        const bool delimited = WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
        if (field != nullptr && delimited && field->type() == FieldDescriptor::TYPE_MESSAGE) {
            if (!mergeSubMessage(input, message, *field)) return false;
        } else if (field != nullptr && delimited && field->type() == FieldDescriptor::TYPE_BYTES &&
                   !field->is_repeated()) {
            std::string bytes;
            if (!WireFormatLite::ReadBytes(&input, &bytes)) return false;
            message.GetReflection()->SetString(&message, field, std::move(bytes));
        } else if (!WireFormat::ParseAndMergeField(tag, field, &message, &input)) {
            return false;
        }
    }
    // Tells a clean stop at the limit or end apart from a failed tag read.
    return input.ConsumedEntireMessage();
}

bool parseLimited(io::ZeroCopyInputStream& input, google::protobuf::Message& message, std::size_t maxBytes)
{
    io::CodedInputStream coded(&input);
    // The limit also lets a binary field reserve its whole size at once.
    coded.SetTotalBytesLimit(static_cast<int>(std::min<std::size_t>(maxBytes, INT_MAX - 1)));
    // Merging starts from an empty message so nothing from an earlier use remains; IsInitialized
    // then rejects a message missing required fields.
    message.Clear();
    return mergeFields(coded, message) && message.IsInitialized();
}

}  // namespace

std::string encodeFrame(const google::protobuf::MessageLite& message)
{
    const std::size_t size = message.ByteSizeLong();
    // A 511-byte message goes raw with flags 0; a 512-byte one goes compressed with flags 0x01.
    const bool compress = size >= kCompressFromBytes;
    std::string frame(kFrameSignature);
    frame.push_back(static_cast<char>(compress ? kFrameCompressed : 0));
    if (!compress) {
        message.AppendToString(&frame);
        return frame;
    }
    {
        io::StringOutputStream output(&frame);
        io::GzipOutputStream::Options options;
        // Plain zlib format rather than gzip, matching inflateInit on the reading side; level 1
        // favours speed.
        options.format = io::GzipOutputStream::ZLIB;
        options.compression_level = 1;
        io::GzipOutputStream zipped(&output, options);
        message.SerializeToZeroCopyStream(&zipped);
        zipped.Close();
    }
    return frame;
}

bool decodeFrame(std::string_view frame, google::protobuf::Message& message, std::size_t maxBytes)
{
    if (frame.size() < kHeaderBytes || frame.substr(0, 4) != kFrameSignature) return false;
    const auto flags = static_cast<unsigned char>(frame[4]);
    // Any flag besides bit 0 marks a frame this code cannot read.
    if ((flags & ~kFrameCompressed) != 0) return false;
    const std::string_view payload = frame.substr(kHeaderBytes);
    // ArrayInputStream takes an int size and zlib a uInt, so larger payloads are refused.
    if (payload.size() > INT_MAX) return false;
    if ((flags & kFrameCompressed) == 0) {
        io::ArrayInputStream raw(payload.data(), static_cast<int>(payload.size()));
        // An uncompressed payload is checked against maxBytes before parsing; a compressed one is
        // bounded by the coded stream's limit on inflated bytes.
        return payload.size() <= maxBytes && parseLimited(raw, message, maxBytes);
    }
    InflateInputStream inflated(payload);
    // Trailing bytes after the zlib stream, or a stream cut short, fail the frame even when the
    // message parsed.
    return parseLimited(inflated, message, maxBytes) && inflated.endedCleanly();
}

}  // namespace ovidat::exchange
