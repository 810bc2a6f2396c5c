#pragma once

namespace ovidat::db {

// A database time stamp (local time, no time zone), fractions in 1/10000 s.
struct DbTimestamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int fractions = 0;

    bool operator==(const DbTimestamp&) const = default;
};

}  // namespace ovidat::db
