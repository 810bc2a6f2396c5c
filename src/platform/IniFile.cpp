/*
 * Keeps an INI file as a list of classified lines that hold their raw text, so that edits rewrite
 * only the lines they touch. Every read loads and parses the whole file anew. Every write goes
 * through update, which locks the target's folder, reloads the file, applies the change to the
 * parsed lines and replaces the file atomically. Lookups go through forEachEntry, findEntry and
 * findSection, and setEntry decides where a new line goes. Date-time and integer text helpers
 * convert values for the typed read and write methods.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Sentinel index meaning "not found", returned by findEntry and findSection.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// ---------------------------------------------------------------- names and values

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks; line-break characters are left in place.
std::string trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

std::string unquote(std::string value)
{
    // Both ends must hold the same quote character, so 'a" stays as it is.
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Quotes a value that would otherwise not read back as written.
std::string encodeValue(const std::string& value)
{
    // An empty value is written bare and reads back empty.
    if (value.empty()) return value;
    bool padded = isBlank(value.front()) || isBlank(value.back());
    bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    // " x" is written as "\" x\"", and 'a' as "\"'a'\"", so reading strips only the added outer
    // pair and returns the value unchanged.
    return padded || quoted ? "\"" + value + "\"" : value;
}

// Lower case of Latin and Cyrillic letters in UTF-8; other bytes unchanged.
std::string foldCase(std::string_view text)
{
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        auto byte = static_cast<unsigned char>(result[i]);
        if (byte >= 'A' && byte <= 'Z') {
            result[i] = static_cast<char>(byte + ('a' - 'A'));
        } else if (byte == 0xD0 && i + 1 < result.size()) {
            auto next = static_cast<unsigned char>(result[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {  // А..П -> а..п
                result[i + 1] = static_cast<char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {  // Р..Я -> р..я
                result[i] = static_cast<char>(0xD1);
                result[i + 1] = static_cast<char>(next - 0x20);
            } else if (next >= 0x80 && next <= 0x8F) {  // Ѐ..Џ -> ѐ..џ
                result[i] = static_cast<char>(0xD1);
                result[i + 1] = static_cast<char>(next + 0x10);
            }
            // The continuation byte after a 0xD0 lead is skipped whether or not it changed; other
            // multi-byte sequences pass through byte by byte.
            ++i;
        }
    }
    return result;
}

bool sameName(std::string_view a, std::string_view b)
{
    return foldCase(a) == foldCase(b);
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

void checkNames(const std::string& section, const std::string& key)
{
    std::string name = trim(section);
    // A "]" would end the header early and a line break would split it into two lines.
    if (name.empty() || hasLineBreak(section) || section.find(']') != std::string::npos) {
        throw Error("Недопустимое имя раздела файла настроек: \"" + section + "\"");
    }
    std::string k = trim(key);
    // An "=" would move the split between key and value; a leading "[" would read back as a header
    // and a leading ";" as a comment.
    if (k.empty() || hasLineBreak(key) || key.find('=') != std::string::npos || k.front() == '[' || k.front() == ';') {
        throw Error("Недопустимое имя параметра файла настроек: \"" + key + "\"");
    }
}

// ---------------------------------------------------------------- the parsed file

struct Line {
    // Other covers blank lines, comments and anything unparsable; these survive a write through
    // raw alone.
    enum class Kind { Other, Section, Entry };
    std::string raw;
    Kind kind = Kind::Other;
    std::string name;   // section name or key
    std::string value;  // value of an entry
};

struct Document {
    std::vector<Line> lines;
    // Starts as LF and switches to CR LF when parse finds any CR LF, so one such line sets the
    // line end for the whole rewritten file.
    std::string eol = "\n";
    bool byteOrderMark = false;
};

Line classify(std::string raw)
{
    Line line;
    std::string text = trim(raw);
    // A header without "]" takes the rest of the line as its name, and text after "]" is ignored;
    // "[ Main ]" names the section "Main".
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        line.kind = Line::Kind::Section;
        line.name = trim(std::string_view(text).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (!text.empty() && text.front() != ';') {
        std::size_t equals = text.find('=');
        // A line such as "=x", with nothing before the "=", stays Other and is never treated as an
        // entry.
        if (equals != std::string::npos && !trim(std::string_view(text).substr(0, equals)).empty()) {
            line.kind = Line::Kind::Entry;
            line.name = trim(std::string_view(text).substr(0, equals));
            // In key = "  a " the value keeps its inner spaces: "  a ".
            line.value = unquote(trim(std::string_view(text).substr(equals + 1)));
        }
    }
    line.raw = std::move(raw);
    return line;
}

Document parse(std::string content)
{
    Document document;
    if (content.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        document.byteOrderMark = true;
        content.erase(0, kByteOrderMark.size());
    }
    if (content.find("\r\n") != std::string::npos) document.eol = "\r\n";
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string raw = content.substr(start, end - start);
        // Stripping the CR lets CR LF and LF files classify the same way.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        document.lines.push_back(classify(std::move(raw)));
        // A final newline does not create an empty last line, because the loop stops at the end of
        // the content. "a\nb\n" gives two lines, and serialize writes the newline back; a file
        // without a final newline gains one when written.
        start = end + 1;
    }
    return document;
}

std::string serialize(const Document& document)
{
    std::string content = document.byteOrderMark ? std::string(kByteOrderMark) : std::string();
    for (const Line& line : document.lines) content += line.raw + document.eol;
    return content;
}

// Calls visit(index) for every entry line of the section, in file order; stops when it answers false.
void forEachEntry(const Document& document, const std::string& section, const std::function<bool(std::size_t)>& visit)
{
    bool inSection = false;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const Line& line = document.lines[i];
        if (line.kind == Line::Kind::Section) {
            // Every header switches the state, so a section repeated further down is searched
            // again, and its entries count as part of the same section.
            inSection = sameName(line.name, section);
        } else if (inSection && line.kind == Line::Kind::Entry && !visit(i)) {
            return;
        }
    }
}

// The first match in file order wins, which is why duplicate keys after it are ignored when
// reading.
std::size_t findEntry(const Document& document, const std::string& section, const std::string& key)
{
    std::size_t found = kNone;
    forEachEntry(document, section, [&](std::size_t i) {
        if (!sameName(document.lines[i].name, key)) return true;
        found = i;
        return false;
    });
    return found;
}

std::size_t findSection(const Document& document, const std::string& section)
{
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const Line& line = document.lines[i];
        if (line.kind == Line::Kind::Section && sameName(line.name, section)) return i;
    }
    return kNone;
}

// Index after the last non-blank line of the section that starts at header.
std::size_t endOfSection(const Document& document, std::size_t header)
{
    // Trailing blank lines are skipped, so a new key lands before the gap that separates this
    // section from the next.
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < document.lines.size(); ++i) {
        if (document.lines[i].kind == Line::Kind::Section) break;
        if (!trim(document.lines[i].raw).empty()) insertAt = i + 1;
    }
    return insertAt;
}

void setEntry(Document& document, const std::string& section, const std::string& key, const std::string& value)
{
    std::string encoded = encodeValue(value);
    std::size_t entry = findEntry(document, section, key);
    if (entry != kNone) {
        // The key keeps its spelling from the file, but the whole line is rebuilt as name=value,
        // so its former spacing is dropped.
        document.lines[entry] = classify(document.lines[entry].name + "=" + encoded);
        return;
    }
    std::size_t header = findSection(document, section);
    if (header == kNone) {
        // A blank line is added before a new section unless the file is empty or already ends with
        // a blank line.
        if (!document.lines.empty() && !trim(document.lines.back().raw).empty()) document.lines.push_back(classify(""));
        document.lines.push_back(classify("[" + trim(section) + "]"));
        document.lines.push_back(classify(trim(key) + "=" + encoded));
        return;
    }
    // New keys go into the first occurrence of the section.
    auto position = document.lines.begin() + static_cast<std::ptrdiff_t>(endOfSection(document, header));
    document.lines.insert(position, classify(trim(key) + "=" + encoded));
}

// ---------------------------------------------------------------- file access

std::optional<std::string> readContent(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

Document load(const std::string& fileName)
{
    std::optional<std::string> content = readContent(fileName);
    // A file that cannot be opened parses as an empty document, so reads then return their
    // defaults.
    return content ? parse(std::move(*content)) : Document{};
}

FileCreateError writeError(const fs::path& file, int code)
{
    return FileCreateError("Не удалось записать файл " + file.string() + ": " + std::generic_category().message(code));
}

// Serialises writers of one folder between processes; released on destruction.
class FolderLock {
public:
    // The folder itself is opened so that the lock covers every writer of files in it; an empty
    // parent path means the current folder.
    explicit FolderLock(const fs::path& folder)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // flock blocks until this process holds the exclusive lock, and closing the descriptor in
        // the destructor releases it.
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FolderLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// Reads the file, lets change() edit it and writes it back when change() answers true.
void update(const std::string& fileName, const std::function<bool(Document&)>& change)
{
    fs::path target = common::resolveWriteTarget(fileName);
    // The lock is taken before reading, so the read, change and write below form one step with
    // respect to other processes.
    FolderLock lock(target.parent_path());
    std::error_code error;
    std::optional<std::string> content = readContent(target.string());
    // A file that exists but cannot be read is reported as a write error, rather than being
    // overwritten with only the new entries.
    if (!content && fs::exists(target, error)) throw writeError(target, EACCES);
    Document document = content ? parse(std::move(*content)) : Document{};
    // Settings may hold protected values: a new file is readable by its owner only.
    if (change(document)) common::writeFileAtomically(target, serialize(document), {.newFileMode = 0600});
}

// ---------------------------------------------------------------- date-time text

class Scanner {
public:
    explicit Scanner(const std::string& text) : text_(text) {}

    // Takes up to maxDigits digits and succeeds when at least minDigits were read; the position is
    // not rewound on failure.
    bool number(std::size_t minDigits, std::size_t maxDigits, int& out)
    {
        std::size_t begin = pos_;
        out = 0;
        while (pos_ < text_.size() && pos_ - begin < maxDigits && text_[pos_] >= '0' && text_[pos_] <= '9') {
            out = out * 10 + (text_[pos_++] - '0');
        }
        return pos_ - begin >= minDigits;
    }
    bool literal(char c)
    {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool atEnd() const { return pos_ == text_.size(); }
    void restart() { pos_ = 0; }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

bool scanDate(Scanner& scanner, int& y, int& m, int& d)
{
    if (scanner.number(4, 4, y) && scanner.literal('-') && scanner.number(2, 2, m) && scanner.literal('-') &&
        scanner.number(2, 2, d)) {
        return true;
    }
    // If the ISO form fails, scanning starts again from the beginning and tries day.month.year,
    // where day and month may have one or two digits.
    scanner.restart();
    return scanner.number(1, 2, d) && scanner.literal('.') && scanner.number(1, 2, m) && scanner.literal('.') &&
           scanner.number(4, 4, y);
}

bool scanTime(Scanner& scanner, int& hh, int& mm, int& ss)
{
    // A date with nothing after it means midnight.
    if (scanner.atEnd()) return true;
    if (!scanner.literal('T') && !scanner.literal(' ')) return false;
    if (!scanner.number(1, 2, hh) || !scanner.literal(':') || !scanner.number(2, 2, mm)) return false;
    // Seconds are optional; a ":" must be followed by two digits.
    if (scanner.literal(':') && !scanner.number(2, 2, ss)) return false;
    return scanner.atEnd();
}

}  // namespace

DateTime zeroDateTime()
{
    return DateTime(local_days(year(1899) / December / 30));
}

std::string formatDateTime(DateTime value)
{
    // The day part is floored away and the remainder, which is always under 24 hours, is split
    // into clock fields.
    local_days day = floor<days>(value);
    year_month_day date(day);
    hh_mm_ss<seconds> time(value - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<DateTime> parseDateTime(const std::string& text)
{
    Scanner scanner(text);
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    if (!scanDate(scanner, y, m, d) || !scanTime(scanner, hh, mm, ss)) return std::nullopt;
    year_month_day date(year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d)));
    // The scanner checks only digit counts, so impossible values such as month 13, day 31 of a
    // 30-day month, or hour 24 are rejected here.
    if (!date.ok() || hh > 23 || mm > 59 || ss > 59) return std::nullopt;
    return DateTime(local_days(date)) + hours(hh) + minutes(mm) + seconds(ss);
}

std::optional<int> parseIniInteger(const std::string& text)
{
    // The hex form is parsed as an unsigned 32-bit value and then converted, so "0xFFFFFFFF" reads
    // as -1. "0x" alone fails as a decimal number.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint32_t value = 0;
        const char* end = text.data() + text.size();
        auto [ptr, error] = std::from_chars(text.data() + 2, end, value, 16);
        if (error != std::errc() || ptr != end) return std::nullopt;
        return static_cast<int>(value);
    }
    std::string_view digits = text;
    // from_chars does not accept "+", so one leading "+" is removed: "+42" gives 42, while "+-5"
    // is rejected.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    int value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, error] = std::from_chars(digits.data(), end, value, 10);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// ---------------------------------------------------------------- TIniFile

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::optional<std::string> TIniFile::ReadValue(const std::string& section, const std::string& key) const
{
    // Each call reads and parses the whole file again, so it sees changes made by other writers.
    Document document = load(fileName_);
    std::size_t entry = findEntry(document, section, key);
    if (entry == kNone) return std::nullopt;
    return document.lines[entry].value;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    return ReadValue(section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    std::optional<std::string> text = ReadValue(section, key);
    if (!text) return defaultValue;
    return parseIniInteger(*text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // Any non-zero integer is true; unparsable text falls back to the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

DateTime TIniFile::ReadDateTime(const std::string& section, const std::string& key, DateTime defaultValue) const
{
    std::optional<std::string> text = ReadValue(section, key);
    if (!text) return defaultValue;
    return parseDateTime(*text).value_or(defaultValue);
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return findSection(load(fileName_), section) != kNone;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return ReadValue(section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const Line& line : load(fileName_).lines) {
        if (line.kind != Line::Kind::Section) continue;
        bool known = false;
        // Duplicates are matched without regard to case, and the first spelling found is the one
        // kept.
        for (const std::string& name : names) known = known || sameName(name, line.name);
        if (!known) names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    Document document = load(fileName_);
    std::vector<std::string> keys;
    forEachEntry(document, section, [&](std::size_t i) {
        bool known = false;
        for (const std::string& key : keys) known = known || sameName(key, document.lines[i].name);
        if (!known) keys.push_back(document.lines[i].name);
        return true;
    });
    return keys;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    checkNames(section, key);
    // Values are checked before anything is written, so a rejected call leaves the file untouched.
    if (hasLineBreak(value)) throw Error("Значение параметра " + key + " содержит перевод строки");
    update(fileName_, [&](Document& document) {
        setEntry(document, section, key, value);
        return true;
    });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteDateTime(const std::string& section, const std::string& key, DateTime value)
{
    WriteString(section, key, formatDateTime(value));
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    update(fileName_, [&](Document& document) {
        bool changed = false;
        // The search repeats until no match is left, so duplicate keys are removed too.
        for (std::size_t entry = findEntry(document, section, key); entry != kNone;
             entry = findEntry(document, section, key)) {
            document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(entry));
            changed = true;
        }
        return changed;
    });
}

void TIniFile::EraseSection(const std::string& section)
{
    update(fileName_, [&](Document& document) {
        bool changed = false;
        for (std::size_t header = findSection(document, section); header != kNone;
             header = findSection(document, section)) {
            // A section runs up to the next header, so its comments and blank lines are removed
            // with it, and each repeat of the section is erased as well.
            std::size_t end = header + 1;
            while (end < document.lines.size() && document.lines[end].kind != Line::Kind::Section) ++end;
            document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(header),
                                 document.lines.begin() + static_cast<std::ptrdiff_t>(end));
            changed = true;
        }
        return changed;
    });
}

void TIniFile::ReplaceAll(const std::vector<IniSection>& sections)
{
    // Every pair is validated before update runs, so one bad pair means nothing is written.
    for (const IniSection& section : sections) {
        for (const auto& [key, value] : section.values) {
            checkNames(section.name, key);
            if (hasLineBreak(value)) throw Error("Значение параметра " + key + " содержит перевод строки");
        }
    }
    update(fileName_, [&](Document& document) {
        // Only the lines are cleared; the byte order mark and line end of the existing file are
        // kept. Repeated section names merge into one section, and a repeated key keeps its last
        // value.
        document.lines.clear();
        for (const IniSection& section : sections) {
            for (const auto& [key, value] : section.values) setEntry(document, section.name, key, value);
        }
        return true;
    });
}

}  // namespace ovidat::platform
