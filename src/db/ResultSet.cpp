/*
 * Reads the rows of an open query from the fetch buffer that ResultSetState describes.
 * readableOutput rewrites the output metadata so that integers, texts, dates and other numbers
 * arrive as BIGINT, VARCHAR or TIMESTAMP. As a result, the getters handle only a few types. next
 * fetches a row into the buffer. Each getter then finds its column's value and null flag through
 * the ColumnLayout offsets and decodes them by type. Blobs are read on demand through the stored
 * attachment and transaction.
 */
#include "db/ResultSet.h"

#include <cstring>

#include "db/FirebirdClient.h"
#include "db/ResultSetState.h"

namespace ovidat::db {

using client::guarded;
using client::StatusHolder;

ResultSetState::~ResultSetState()
{
    // The cursor is released before the statement that produced it.
    if (cursor != nullptr) cursor->release();
    if (metadata != nullptr) metadata->release();
    if (statement != nullptr) statement->release();
}

namespace {

unsigned coercedType(unsigned type, int scale)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    // Unscaled integers widen to BIGINT. Scaled ones, such as scale -2, become text, so their
    // decimal places are kept.
    case SQL_INT64: return scale == 0 ? SQL_INT64 : SQL_VARYING;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return SQL_VARYING;
    case SQL_TEXT: return SQL_VARYING;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return SQL_TIMESTAMP;
    default: return type;
    }
}

}  // namespace

Firebird::IMessageMetadata* readableOutput(Firebird::IMessageMetadata* original)
{
    StatusHolder status;
    auto* builder = original->getBuilder(status.get());
    const unsigned count = original->getCount(status.get());
    for (unsigned i = 0; i < count; ++i) {
        const unsigned type = original->getType(status.get(), i);
        const int scale = original->getScale(status.get(), i);
        const unsigned target = coercedType(type, scale);
        // Columns whose type already fits, such as BOOLEAN, BLOB or TIMESTAMP, keep their original
        // length and scale.
        if (target == type) continue;
        builder->setType(status.get(), i, target);
        if (target == SQL_INT64 || target == SQL_TIMESTAMP) builder->setLength(status.get(), i, 8);
        if (target == SQL_INT64) builder->setScale(status.get(), i, 0);
        // A CHAR turned into VARCHAR keeps its declared length. Floats and scaled integers get 64
        // bytes of text with scale 0.
        if (target == SQL_VARYING && type != SQL_TEXT) {
            builder->setScale(status.get(), i, 0);
            builder->setLength(status.get(), i, 64);
        }
    }
    auto* result = builder->getMetadata(status.get());
    // Only the builder is released here; the caller owns the returned metadata.
    builder->release();
    return result;
}

ResultSet::ResultSet(std::unique_ptr<ResultSetState> state) : state_(std::move(state)) {}
ResultSet::~ResultSet() = default;
ResultSet::ResultSet(ResultSet&&) noexcept = default;
ResultSet& ResultSet::operator=(ResultSet&&) noexcept = default;

bool ResultSet::next()
{
    // Once the end is reached, later calls return false without another fetch.
    if (state_->atEnd) return false;
    return guarded([&] {
        StatusHolder status;
        const int result = state_->cursor->fetchNext(status.get(), state_->buffer.data());
        // Any result other than RESULT_OK, such as no more data, marks the end.
        if (result == Firebird::IStatus::RESULT_OK) return true;
        state_->atEnd = true;
        return false;
    });
}

unsigned ResultSet::columnCount() const
{
    return static_cast<unsigned>(state_->names.size());
}

std::string ResultSet::columnName(unsigned index) const
{
    return state_->names.at(index);
}

unsigned ResultSet::columnIndex(const std::string& name) const
{
    std::string upper = name;
    // Aliases are stored upper-cased, so the name is upper-cased byte by byte and the first match
    // wins; an unknown name throws Error.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (unsigned i = 0; i < state_->names.size(); ++i) {
        if (state_->names[i] == upper) return i;
    }
    throw Error("Unknown column: " + name);
}

namespace {

struct Field {
    unsigned type;
    const unsigned char* data;
    bool null;
};

Field field(const ResultSetState& state, unsigned index)
{
    // guarded converts only client exceptions, so this Error reaches the caller unchanged.
    if (index >= state.columns.size()) throw Error("Column index out of range");
    const ColumnLayout& column = state.columns[index];
    short nullFlag = 0;
    // The null flag is a short at its own offset; memcpy reads it regardless of alignment.
    std::memcpy(&nullFlag, state.buffer.data() + column.nullOffset, sizeof nullFlag);
    return {column.type, state.buffer.data() + column.offset, nullFlag != 0};
}

std::string varying(const unsigned char* data)
{
    std::uint16_t length = 0;
    std::memcpy(&length, data, sizeof length);
    // A VARCHAR value is a 2-byte length followed by the bytes. On a little-endian machine, 03 00
    // 'a' 'b' 'c' gives "abc".
    return std::string(reinterpret_cast<const char*>(data) + 2, length);
}

DbTimestamp decodeTimestamp(const unsigned char* data)
{
    ISC_TIMESTAMP stamp{};
    std::memcpy(&stamp, data, sizeof stamp);
    DbTimestamp result;
    unsigned year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, fractions = 0;
    client::util()->decodeDate(stamp.timestamp_date, &year, &month, &day);
    client::util()->decodeTime(stamp.timestamp_time, &hours, &minutes, &seconds, &fractions);
    result.year = static_cast<int>(year);
    result.month = static_cast<int>(month);
    result.day = static_cast<int>(day);
    result.hours = static_cast<int>(hours);
    result.minutes = static_cast<int>(minutes);
    result.seconds = static_cast<int>(seconds);
    result.fractions = static_cast<int>(fractions);
    return result;
}

}  // namespace

bool ResultSet::isNull(unsigned index) const
{
    return guarded([&] { return field(*state_, index).null; });
}

std::int64_t ResultSet::int64(unsigned index) const
{
    const Field f = guarded([&] { return field(*state_, index); });
    // NULL reads as 0; isNull distinguishes it from a stored zero.
    if (f.null) return 0;
    if (f.type == SQL_INT64) {
        std::int64_t value = 0;
        std::memcpy(&value, f.data, sizeof value);
        return value;
    }
    if (f.type == SQL_BOOLEAN) return *f.data != 0 ? 1 : 0;
    // Scaled numbers arrive as text, and std::stoll reads only their leading integer part: "12.50"
    // gives 12. Text without digits throws std::invalid_argument.
    if (f.type == SQL_VARYING) return std::stoll(varying(f.data));
    throw Error("Column " + state_->names[index] + " is not a number");
}

std::string ResultSet::text(unsigned index) const
{
    const Field f = guarded([&] { return field(*state_, index); });
    if (f.null) return {};
    switch (f.type) {
    case SQL_VARYING: return varying(f.data);
    case SQL_INT64: return std::to_string(int64(index));
    case SQL_BOOLEAN: return *f.data != 0 ? "TRUE" : "FALSE";
    // text of a blob column reads the blob, and blob of a non-blob column reads text, so each
    // handles the other's case without recursing again.
    case SQL_BLOB: return blob(index);
    default: throw Error("Column " + state_->names[index] + " cannot be read as text");
    }
}

std::string ResultSet::blob(unsigned index) const
{
    const Field f = guarded([&] { return field(*state_, index); });
    if (f.null) return {};
    if (f.type != SQL_BLOB) return text(index);
    ISC_QUAD id{};
    std::memcpy(&id, f.data, sizeof id);
    return guarded([&] {
        StatusHolder status;
        // Ref releases the blob if a segment read throws before close.
        client::Ref<Firebird::IBlob> blob(
            state_->attachment->openBlob(status.get(), state_->transaction, &id, 0, nullptr));
        std::string bytes;
        char chunk[32768];
        for (;;) {
            unsigned length = 0;
            const int result = blob->getSegment(status.get(), sizeof chunk, chunk, &length);
            // RESULT_SEGMENT marks a partial segment that did not fit the chunk; it is appended
            // and reading continues. Any other result, such as no more data, ends the loop.
            if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT) break;
            bytes.append(chunk, length);
        }
        blob->close(status.get());
        (void)blob.release();  // close released the interface
        return bytes;
    });
}

DbTimestamp ResultSet::timestamp(unsigned index) const
{
    const Field f = guarded([&] { return field(*state_, index); });
    if (f.null) return {};
    // DATE and TIME columns were already coerced to TIMESTAMP, so they pass this check.
    if (f.type != SQL_TIMESTAMP) throw Error("Column " + state_->names[index] + " is not a time stamp");
    return decodeTimestamp(f.data);
}

}  // namespace ovidat::db
