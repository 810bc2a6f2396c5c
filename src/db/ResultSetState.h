#pragma once

// Internal to the database layer: what an open query holds.

#include <firebird/Interface.h>

#include <string>
#include <vector>

namespace ovidat::db {

// Where one output column sits in the fetch buffer; read once when the query opens.
struct ColumnLayout {
    unsigned type = 0;  // without the nullable bit
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

struct ResultSetState {
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
    Firebird::IStatement* statement = nullptr;  // one reference held
    Firebird::IResultSet* cursor = nullptr;
    Firebird::IMessageMetadata* metadata = nullptr;
    std::vector<unsigned char> buffer;
    std::vector<std::string> names;  // upper-cased aliases
    std::vector<ColumnLayout> columns;  // parallel to names
    bool atEnd = false;

    ~ResultSetState();
    ResultSetState() = default;
    ResultSetState(const ResultSetState&) = delete;
    ResultSetState& operator=(const ResultSetState&) = delete;
};

// Output message metadata in the forms the result set reads: integers as
// BIGINT, fixed texts as VARCHAR, dates and times as TIMESTAMP, other numbers as text.
Firebird::IMessageMetadata* readableOutput(Firebird::IMessageMetadata* original);

}  // namespace ovidat::db
