#pragma once

#include <string>

#include "db/DbTimestamp.h"

namespace ovidat::reports {

// The system's short date and long time formats (strftime patterns). On Linux they
// are the LC_TIME formats of the user's locale: D_FMT and T_FMT.
struct TimeStampFormat {
    std::string shortDate = "%d.%m.%Y";
    std::string longTime = "%H:%M:%S";

    // The formats of the locale named by the environment (LC_ALL, LC_TIME, LANG);
    // those of the "C" locale when it cannot be loaded.
    static TimeStampFormat fromUserLocale();
    // The formats of a named locale; nothing is raised, "C" stands in for an unknown name.
    static TimeStampFormat fromLocale(const char* localeName);
};

// The time stamp of an export file name: the date in the short date format, a blank and
// the time in the long time format (the time left out at exactly midnight), with every
// date separator and time separator replaced by "_". A separator is the first character
// of the formatted date (time) that is neither a letter, a digit nor a blank.
std::string ExportTimeStamp(const db::DbTimestamp& stamp, const TimeStampFormat& format);

}  // namespace ovidat::reports
