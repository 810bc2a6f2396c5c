/*
 * Formats a database timestamp as text, using the date and time patterns of a locale, with
 * separator characters replaced by underscores. TimeLocale opens an LC_TIME locale and reads its
 * D_FMT and T_FMT patterns into a TimeStampFormat. ExportTimeStamp renders the timestamp with
 * those patterns through strftime, then rewrites the separators.
 */
#include "reports/ExportTimeStamp.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>

namespace ovidat::reports {
namespace {

// A locale for LC_TIME, released with the object.
class TimeLocale {
public:
    // An empty name takes the locale from the environment, and an unknown one falls back to "C";
    // if that also fails, formats answers a default TimeStampFormat.
    explicit TimeLocale(const char* name) : locale_(newlocale(LC_TIME_MASK, name, nullptr))
    {
        if (locale_ == nullptr) locale_ = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~TimeLocale()
    {
        if (locale_ != nullptr) freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    TimeStampFormat formats() const
    {
        TimeStampFormat format;
        if (locale_ == nullptr) return format;
        format.shortDate = nl_langinfo_l(D_FMT, locale_);
        format.longTime = nl_langinfo_l(T_FMT, locale_);
        return format;
    }

private:
    locale_t locale_;
};

std::string formatted(const std::string& pattern, const std::tm& time)
{
    // strftime answers 0 when the result does not fit in 256 bytes, which also yields empty text.
    if (pattern.empty()) return {};
    char buffer[256];
    // The pattern is the locale's own format, which is the point here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::size_t length = std::strftime(buffer, sizeof buffer, pattern.c_str(), &time);
#pragma GCC diagnostic pop
    return std::string(buffer, length);
}

// The separator is the first character that is not an ASCII letter, digit, space or non-ASCII
// byte, so "14:05:09" gives ':'; text with no such character gives '\0'.
char separatorOf(const std::string& text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool letterOrDigit =
            (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
        if (!letterOrDigit && c != ' ') return c;
    }
    return '\0';
}

void replaceAll(std::string& text, char separator)
{
    if (separator == '\0') return;
    for (char& c : text)
        if (c == separator) c = '_';
}

}  // namespace

TimeStampFormat TimeStampFormat::fromUserLocale()
{
    return TimeLocale("").formats();
}

TimeStampFormat TimeStampFormat::fromLocale(const char* localeName)
{
    return TimeLocale(localeName).formats();
}

std::string ExportTimeStamp(const db::DbTimestamp& stamp, const TimeStampFormat& format)
{
    std::tm time{};
    time.tm_year = stamp.year - 1900;
    time.tm_mon = stamp.month - 1;
    time.tm_mday = stamp.day;
    time.tm_hour = stamp.hours;
    time.tm_min = stamp.minutes;
    time.tm_sec = stamp.seconds;
    time.tm_isdst = -1;
    const std::string date = formatted(format.shortDate, time);
    // At exactly midnight, fractions included, the time is left out and only the date is shown.
    const bool midnight = stamp.hours == 0 && stamp.minutes == 0 && stamp.seconds == 0 && stamp.fractions == 0;
    const std::string clock = midnight ? std::string() : formatted(format.longTime, time);
    std::string text = clock.empty() ? date : date + " " + clock;
    // Both separators are replaced in the whole text, so with "." and ":" the time "14:05:09"
    // becomes "14_05_09"; spaces stay.
    replaceAll(text, separatorOf(date));
    replaceAll(text, separatorOf(clock));
    return text;
}

}  // namespace ovidat::reports
