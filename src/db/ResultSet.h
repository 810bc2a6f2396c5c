#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "db/DbTimestamp.h"

namespace ovidat::db {

struct ResultSetState;

// The rows of an open query. Columns are found by name (the alias, compared
// without regard to letter case) or by zero-based index. A NULL reads as 0,
// an empty text, empty bytes or a zero time stamp; isNull() tells them apart.
// Valid while its statement and transaction live.
class ResultSet {
public:
    explicit ResultSet(std::unique_ptr<ResultSetState> state);
    ~ResultSet();
    ResultSet(ResultSet&&) noexcept;
    ResultSet& operator=(ResultSet&&) noexcept;

    // Moves to the next row; false after the last one.
    bool next();

    unsigned columnCount() const;
    std::string columnName(unsigned index) const;
    unsigned columnIndex(const std::string& name) const;

    bool isNull(const std::string& column) const { return isNull(columnIndex(column)); }
    std::int64_t int64(const std::string& column) const { return int64(columnIndex(column)); }
    std::string text(const std::string& column) const { return text(columnIndex(column)); }
    std::string blob(const std::string& column) const { return blob(columnIndex(column)); }
    DbTimestamp timestamp(const std::string& column) const { return timestamp(columnIndex(column)); }

    bool isNull(unsigned index) const;
    std::int64_t int64(unsigned index) const;
    // Text columns as stored; numbers, booleans and time stamps as their text.
    std::string text(unsigned index) const;
    std::string blob(unsigned index) const;
    DbTimestamp timestamp(unsigned index) const;

private:
    std::unique_ptr<ResultSetState> state_;
};

}  // namespace ovidat::db
