#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// An INI file with profile-string semantics:
// - sections and keys compare case-insensitively (Latin and Cyrillic letters);
// - spaces around names and values are ignored, one pair of matching quotes
//   around a value is removed;
// - of duplicate keys the first one counts;
// - every read opens and reads the file (a missing or unreadable file reads as
//   empty); every write reads, changes and replaces it through a temporary file
//   in the same folder, so a crash never leaves half a file;
// - a write keeps every other line (order, comments, blank lines, unknown keys)
//   and the file's line ends (CR LF when the file has them, else LF) and UTF-8
//   byte order mark.
namespace ovidat::platform {

// A date and time without time zone (the wall-clock time of the user), to the second.
using DateTime = std::chrono::local_seconds;

// The zero date-time: 1899-12-30T00:00:00.
DateTime zeroDateTime();
// "YYYY-MM-DDTHH:MM:SS".
std::string formatDateTime(DateTime value);
// Reads "YYYY-MM-DDTHH:MM:SS" (also with a space instead of "T", or a date alone)
// and the Russian form "DD.MM.YYYY[ HH:MM[:SS]]"; nullopt for anything else.
std::optional<DateTime> parseDateTime(const std::string& text);
// Decimal, or hexadecimal after "0x"; nullopt when not a 32-bit integer.
std::optional<int> parseIniInteger(const std::string& text);

// One section of a whole file written at once: its name and its keys with values, in order.
struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    virtual ~TIniFile() = default;

    const std::string& FileName() const { return fileName_; }

    // The value of the key, nullopt when the key is absent.
    std::optional<std::string> ReadValue(const std::string& section, const std::string& key) const;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    DateTime ReadDateTime(const std::string& section, const std::string& key, DateTime defaultValue) const;

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Section names in file order, each once.
    std::vector<std::string> ReadSections() const;
    // Keys of the section in file order, each once.
    std::vector<std::string> ReadSection(const std::string& section) const;

    // Writes raise FileCreateError when the file cannot be written, and
    // ovidat::Error for a section, key or value that would break the file
    // (a line break, "=" in a key, "]" in a section name, an empty name).
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void WriteDateTime(const std::string& section, const std::string& key, DateTime value);
    // Removes every entry of the key in the section; nothing happens when it is absent.
    void DeleteKey(const std::string& section, const std::string& key);
    // Removes the section with all its lines.
    void EraseSection(const std::string& section);
    // Replaces the whole file by these sections in one write: readers see the old
    // file or the new one, never a mixture.
    void ReplaceAll(const std::vector<IniSection>& sections);

private:
    std::string fileName_;
};

}  // namespace ovidat::platform
