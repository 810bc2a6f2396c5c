/*
 * Prepares an SQL text with named ":NAME" parameters through the Firebird object API and runs it.
 * The constructor rewrites the names to positional "?" marks and prepares the statement. The
 * setters store a typed value for every position that carries the name. execute and open then
 * build input metadata from those stored values and fill one message buffer, then either run the
 * statement or open a cursor handed to a ResultSet. Each position must be set before execute or
 * open.
 */
#include "db/Statement.h"

#include <cstring>
#include <map>
#include <variant>

#include "db/FirebirdClient.h"
#include "db/FirebirdConnection.h"
#include "db/ResultSetState.h"
#include "db/Transaction.h"

namespace ovidat::db {

using client::guarded;
using client::Ref;
using client::StatusHolder;

namespace {

// Holds bytes to be written as a BLOB at run time; it is kept apart from plain text so that the
// two get different SQL types.
struct BlobValue {
    std::string bytes;
};
// An explicit NULL; std::monostate in Value marks a parameter not yet set.
struct NullValue {};
using Value = std::variant<std::monostate, NullValue, std::int64_t, std::string, BlobValue, DbTimestamp>;

std::string upper(std::string text)
{
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// Length of a quoted text or comment starting at pos, 0 when none starts there.
std::size_t skippable(const std::string& sql, std::size_t pos)
{
    // Follows the same rules as the script splitter: doubled quotes stay inside the text, an
    // unclosed quote or block comment runs to the end, and a line comment stops before its
    // newline.
    const char c = sql[pos];
    if (c == '\'' || c == '"') {
        std::size_t end = pos + 1;
        while (end < sql.size()) {
            if (sql[end] == c) {
                if (end + 1 < sql.size() && sql[end + 1] == c) {
                    end += 2;
                    continue;
                }
                return end + 1 - pos;
            }
            ++end;
        }
        return sql.size() - pos;
    }
    if (sql.compare(pos, 2, "--") == 0) {
        const auto end = sql.find('\n', pos);
        return (end == std::string::npos ? sql.size() : end) - pos;
    }
    if (sql.compare(pos, 2, "/*") == 0) {
        const auto end = sql.find("*/", pos + 2);
        return (end == std::string::npos ? sql.size() : end + 2) - pos;
    }
    return 0;
}

}  // namespace

std::string Statement::translateParameters(const std::string& sql, std::vector<std::string>& names)
{
    std::string result;
    result.reserve(sql.size());
    for (std::size_t pos = 0; pos < sql.size();) {
        if (const auto skip = skippable(sql, pos); skip > 0) {
            // Quoted texts and comments are copied unchanged, so a colon inside them never becomes
            // a parameter.
            result.append(sql, pos, skip);
            pos += skip;
            continue;
        }
        // A colon starts a name only when a letter or underscore follows and no name character
        // comes before it, so "a:b" stays as written.
        const bool startsName = pos + 1 < sql.size() && (std::isalpha(static_cast<unsigned char>(sql[pos + 1])) != 0 ||
                                                          sql[pos + 1] == '_');
        if (sql[pos] == ':' && startsName && (pos == 0 || !isNameChar(sql[pos - 1]))) {
            std::size_t end = pos + 1;
            while (end < sql.size() && isNameChar(sql[end])) ++end;
            // Names are stored upper-cased, in order of appearance, one per mark: "X = :Id or Y =
            // :id" becomes "X = ? or Y = ?" with the names ID, ID.
            names.push_back(upper(sql.substr(pos + 1, end - pos - 1)));
            result += '?';
            pos = end;
            continue;
        }
        result += sql[pos++];
    }
    return result;
}

struct Statement::Impl {
    Transaction& transaction;
    std::vector<std::string> names;
    std::vector<Value> values;
    Ref<Firebird::IStatement> statement;
    Ref<Firebird::IMessageMetadata> input;

    explicit Impl(Transaction& t) : transaction(t) {}

    // Sets every position with the name, compared upper-cased, so a parameter used twice gets one
    // value; a name not found in the text throws.
    void set(const std::string& name, const Value& value)
    {
        const std::string key = upper(name);
        bool found = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != key) continue;
            values[i] = value;
            found = true;
        }
        if (!found) throw Error("Unknown parameter: " + name);
    }

    Firebird::IAttachment* attachment() { return transaction.connection().handle(); }

    void setType(Firebird::IMetadataBuilder* builder, unsigned i, const Value& value, StatusHolder& status);
    ISC_QUAD createBlob(const std::string& bytes);
    std::vector<unsigned char> fill(Firebird::IMessageMetadata* meta);
    Ref<Firebird::IMessageMetadata> buildInput();
};

void Statement::Impl::setType(Firebird::IMetadataBuilder* builder, unsigned i, const Value& value,
                              StatusHolder& status)
{
    // Input types come from the values set rather than from the statement's own input metadata,
    // e.g. an int64 becomes SQL_INT64 of 8 bytes with scale 0 at position i.
    if (std::holds_alternative<std::int64_t>(value)) {
        builder->setType(status.get(), i, SQL_INT64);
        builder->setLength(status.get(), i, 8);
        builder->setScale(status.get(), i, 0);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        // Longer texts are refused here, with a hint to use setBlob instead.
        if (text->size() > 32765) throw Error("Text parameter is too long; pass it as a BLOB");
        builder->setType(status.get(), i, SQL_VARYING);
        // The declared length is the text's size in bytes.
        builder->setLength(status.get(), i, static_cast<unsigned>(text->size()));
        builder->setCharSet(status.get(), i, 4);  // UTF8: the program's strings
    } else if (std::holds_alternative<BlobValue>(value)) {
        builder->setType(status.get(), i, SQL_BLOB);
        builder->setLength(status.get(), i, sizeof(ISC_QUAD));
    } else if (std::holds_alternative<DbTimestamp>(value)) {
        builder->setType(status.get(), i, SQL_TIMESTAMP);
        builder->setLength(status.get(), i, 8);
    }
}

Ref<Firebird::IMessageMetadata> Statement::Impl::buildInput()
{
    StatusHolder status;
    Ref<Firebird::IMetadataBuilder> builder(input->getBuilder(status.get()));
    for (unsigned i = 0; i < values.size(); ++i) {
        // An unset parameter fails here, before any buffer is filled or any blob is created.
        if (std::holds_alternative<std::monostate>(values[i])) throw Error("Parameter not set: " + names[i]);
        setType(builder.get(), i, values[i], status);
    }
    return Ref<Firebird::IMessageMetadata>(builder->getMetadata(status.get()));
}

ISC_QUAD Statement::Impl::createBlob(const std::string& bytes)
{
    StatusHolder status;
    ISC_QUAD id{};
    // The blob is created in the statement's transaction and filled in segments of at most 32768
    // bytes; its id is what goes into the message.
    Ref<Firebird::IBlob> blob(attachment()->createBlob(status.get(), transaction.handle(), &id, 0, nullptr));
    constexpr std::size_t kSegment = 32768;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kSegment) {
        const auto length = static_cast<unsigned>(std::min(kSegment, bytes.size() - pos));
        blob->putSegment(status.get(), length, bytes.data() + pos);
    }
    blob->close(status.get());
    (void)blob.release();
    return id;
}

std::vector<unsigned char> Statement::Impl::fill(Firebird::IMessageMetadata* meta)
{
    StatusHolder status;
    std::vector<unsigned char> buffer(meta->getMessageLength(status.get()));
    for (unsigned i = 0; i < values.size(); ++i) {
        unsigned char* data = buffer.data() + meta->getOffset(status.get(), i);
        // Each position gets a null indicator at the offset the metadata gives: -1 for NullValue,
        // 0 otherwise.
        short nullFlag = std::holds_alternative<NullValue>(values[i]) ? -1 : 0;
        std::memcpy(buffer.data() + meta->getNullOffset(status.get(), i), &nullFlag, sizeof nullFlag);
        if (const auto* number = std::get_if<std::int64_t>(&values[i])) {
            std::memcpy(data, number, sizeof *number);
        } else if (const auto* text = std::get_if<std::string>(&values[i])) {
            // A VARYING value is a 2-byte length followed by the bytes; the size cap in setType
            // keeps the length within 16 bits.
            const auto length = static_cast<std::uint16_t>(text->size());
            std::memcpy(data, &length, sizeof length);
            std::memcpy(data + 2, text->data(), text->size());
        } else if (const auto* blob = std::get_if<BlobValue>(&values[i])) {
            // Every run creates a new blob from the stored bytes.
            const ISC_QUAD id = createBlob(blob->bytes);
            std::memcpy(data, &id, sizeof id);
        } else if (const auto* stamp = std::get_if<DbTimestamp>(&values[i])) {
            ISC_TIMESTAMP encoded{};
            // The client utility encodes the date and the time separately into the server's
            // timestamp fields.
            encoded.timestamp_date = client::util()->encodeDate(static_cast<unsigned>(stamp->year),
                                                                static_cast<unsigned>(stamp->month),
                                                                static_cast<unsigned>(stamp->day));
            encoded.timestamp_time = client::util()->encodeTime(
                static_cast<unsigned>(stamp->hours), static_cast<unsigned>(stamp->minutes),
                static_cast<unsigned>(stamp->seconds), static_cast<unsigned>(stamp->fractions));
            std::memcpy(data, &encoded, sizeof encoded);
        }
    }
    return buffer;
}

Statement::Statement(Transaction& transaction, const std::string& sql) : impl_(std::make_unique<Impl>(transaction))
{
    // values gets one entry per mark, each starting unset.
    const std::string translated = translateParameters(sql, impl_->names);
    impl_->values.resize(impl_->names.size());
    guarded([&] {
        StatusHolder status;
        // Metadata is prefetched at prepare time, and the input metadata is kept so that
        // buildInput can derive its builder from it.
        impl_->statement.reset(impl_->attachment()->prepare(status.get(), transaction.handle(), 0, translated.c_str(),
                                                            3, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        impl_->input.reset(impl_->statement->getInputMetadata(status.get()));
    });
}

Statement::~Statement() = default;

Statement& Statement::setInt64(const std::string& name, std::int64_t value)
{
    impl_->set(name, value);
    return *this;
}

Statement& Statement::setText(const std::string& name, const std::string& value)
{
    impl_->set(name, value);
    return *this;
}

Statement& Statement::setBlob(const std::string& name, const std::string& bytes)
{
    impl_->set(name, BlobValue{bytes});
    return *this;
}

Statement& Statement::setTimestamp(const std::string& name, const DbTimestamp& value)
{
    impl_->set(name, value);
    return *this;
}

Statement& Statement::setNull(const std::string& name)
{
    impl_->set(name, NullValue{});
    return *this;
}

const std::vector<std::string>& Statement::parameterNames() const
{
    return impl_->names;
}

void Statement::execute()
{
    guarded([&] {
        auto meta = impl_->buildInput();
        auto buffer = impl_->fill(meta.get());
        StatusHolder status;
        Ref<Firebird::IMessageMetadata> output(impl_->statement->getOutputMetadata(status.get()));
        std::vector<unsigned char> outBuffer(output->getMessageLength(status.get()));
        const unsigned type = impl_->statement->getType(status.get());
        // An EXECUTE PROCEDURE or any statement with output columns returns one row, which needs
        // an output buffer; that row is read into outBuffer and then dropped.
        const bool singleton = type == isc_info_sql_stmt_exec_procedure || output->getCount(status.get()) > 0;
        impl_->statement->execute(status.get(), impl_->transaction.handle(), meta.get(), buffer.data(),
                                  singleton ? output.get() : nullptr, singleton ? outBuffer.data() : nullptr);
    });
}

ResultSet Statement::open()
{
    return guarded([&] {
        auto meta = impl_->buildInput();
        auto buffer = impl_->fill(meta.get());
        StatusHolder status;
        auto state = std::make_unique<ResultSetState>();
        state->attachment = impl_->attachment();
        state->transaction = impl_->transaction.handle();
        Ref<Firebird::IMessageMetadata> original(impl_->statement->getOutputMetadata(status.get()));
        state->metadata = readableOutput(original.get());
        state->buffer.resize(state->metadata->getMessageLength(status.get()));
        for (unsigned i = 0; i < state->metadata->getCount(status.get()); ++i) {
            // Column aliases are stored upper-cased, like the parameter names.
            state->names.push_back(upper(state->metadata->getAlias(status.get(), i)));
            // The low bit of the type, which Firebird uses to mark nullability, is cleared so that
            // only the kind remains.
            state->columns.push_back({state->metadata->getType(status.get(), i) & ~1u,
                                      state->metadata->getOffset(status.get(), i),
                                      state->metadata->getNullOffset(status.get(), i)});
        }
        // The state keeps the raw statement pointer beyond this call, so an extra reference is
        // taken for it.
        impl_->statement->addRef();
        state->statement = impl_->statement.get();
        // The cursor is opened with the readable metadata as its output format, which matches the
        // buffer size and column offsets recorded above.
        state->cursor = impl_->statement->openCursor(status.get(), impl_->transaction.handle(), meta.get(),
                                                     buffer.data(), state->metadata, 0);
        return ResultSet(std::move(state));
    });
}

}  // namespace ovidat::db
