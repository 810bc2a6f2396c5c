/*
 * Reads centre.ini into a CentreSettings value, parsing comma-separated lists, numbers and the
 * failure mode, and clamping the limits that must stay positive. SettingsSource caches the parsed
 * settings behind a mutex and reloads them only when the file's modification time or size changes.
 * Callers receive a shared pointer to an immutable snapshot, so a reload never alters settings
 * that a call is already using. A file that fails to parse after the first load leaves the
 * previous snapshot in place.
 */
#include "CentreSettings.h"

#include <sstream>

#include "platform/IniFile.h"
#include "common/Errors.h"

namespace ovidat::centre {
namespace {

// Splits on commas, trims spaces and tabs, and drops blank items; duplicates collapse in the set.
// For example " a, ,b,a " gives {"a", "b"}.
std::set<std::string> splitList(const std::string& text)
{
    std::set<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        const auto first = item.find_first_not_of(" \t");
        const auto last = item.find_last_not_of(" \t");
        if (first != std::string::npos) items.insert(item.substr(first, last - first + 1));
    }
    return items;
}

std::set<std::int64_t> splitNumbers(const std::string& text)
{
    std::set<std::int64_t> numbers;
    for (const std::string& item : splitList(text)) {
        try {
            // Any item that std::stoll rejects (no leading number, or out of range) is reported by
            // its text, so the tester can find the bad entry in centre.ini.
            numbers.insert(std::stoll(item));
        } catch (const std::exception&) {
            throw Error("centre.ini: \"" + item + "\" is not a number");
        }
    }
    return numbers;
}

}  // namespace

bool CentreSettings::failureApplies(const std::string& operation) const
{
    // A mode of None never applies. Otherwise an empty FailOperations list applies the failure to
    // every operation, and a non-empty list applies it only to the operations named there.
    return failure != FailureMode::None && (failOperations.empty() || failOperations.count(operation) > 0);
}

FailureMode parseFailureMode(const std::string& text)
{
    // Matching is exact and case-sensitive, so "Stall" is refused with the list of accepted words.
    // An empty value means the same as "none".
    if (text.empty() || text == "none") return FailureMode::None;
    if (text == "stall") return FailureMode::Stall;
    if (text == "drop") return FailureMode::Drop;
    if (text == "http404") return FailureMode::Http404;
    if (text == "http500") return FailureMode::Http500;
    throw Error("centre.ini: unknown failure \"" + text + "\" (none, stall, drop, http404, http500)");
}

CentreSettings loadCentreSettings(const std::filesystem::path& file)
{
    const platform::TIniFile ini(file.string());
    CentreSettings settings;
    settings.maintenance = ini.ReadBool("Centre", "Maintenance", false);
    settings.latency = std::chrono::milliseconds(ini.ReadInteger("Centre", "LatencyMs", 0));
    // MaxRequestMB is raised to at least 1 and then converted from MiB to bytes: 64 gives 64 << 20
    // = 67108864, and 0 or a negative value gives 1 MiB.
    settings.maxRequestBytes = static_cast<std::size_t>(std::max(1, ini.ReadInteger("Centre", "MaxRequestMB", 64)))
                               << 20;
    // Idle time is never below one minute, so a zero or negative entry cannot expire sessions
    // immediately.
    settings.sessionIdle = std::chrono::minutes(std::max(1, ini.ReadInteger("Centre", "SessionIdleMinutes", 30)));
    settings.failure = parseFailureMode(ini.ReadString("Testing", "Failure", "none"));
    settings.failOperations = splitList(ini.ReadString("Testing", "FailOperations", ""));
    // A negative delay is clamped to 0, which makes every queued document due on the next pass.
    settings.ticketDelay = std::chrono::milliseconds(std::max(0, ini.ReadInteger("Tickets", "DelayMs", 1000)));
    settings.rejectUnits = splitList(ini.ReadString("Tickets", "RejectUnits", ""));
    settings.rejectTemplates = splitNumbers(ini.ReadString("Tickets", "RejectTemplates", ""));
    // The struct's built-in organization name is the fallback, so leaving the key out keeps that
    // name.
    settings.organizationName = ini.ReadString("Tickets", "OrganizationName", settings.organizationName);
    settings.contactPhone = ini.ReadString("Tickets", "ContactPhone", "");
    settings.withdrawnTemplates = splitNumbers(ini.ReadString("Templates", "Withdrawn", ""));
    settings.tlsCertificateFile = ini.ReadString("Tls", "CertificateFile", "");
    settings.tlsKeyFile = ini.ReadString("Tls", "KeyFile", "");
    return settings;
}

SettingsSource::SettingsSource(std::filesystem::path file) : file_(std::move(file))
{
    // Loads once at construction, so a centre.ini that cannot be parsed fails the start rather
    // than the first call.
    current();
}

std::shared_ptr<const CentreSettings> SettingsSource::current()
{
    std::error_code error;
    // The time and size are read before the lock is taken. A change to either one causes a reload,
    // so an edit that keeps the same timestamp but changes the length is still picked up.
    const auto stamp = std::filesystem::last_write_time(file_, error);
    const auto size = error ? 0 : std::filesystem::file_size(file_, error);
    std::lock_guard lock(mutex_);
    if (settings_ && stamp == stamp_ && size == size_) return settings_;
    try {
        // The stamp and size are stored only after a successful parse. A half-edited file is
        // therefore parsed again on every call until it becomes valid.
        settings_ = std::make_shared<const CentreSettings>(loadCentreSettings(file_));
        stamp_ = stamp;
        size_ = size;
    } catch (const std::exception&) {
        // A half-edited file keeps the last good settings; the first read must succeed.
        if (!settings_) throw;
    }
    return settings_;
}

}  // namespace ovidat::centre
