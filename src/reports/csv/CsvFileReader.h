#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"

namespace ovidat::reports {

// A CSV file that cannot be opened or read.
class CsvReadError : public Error {
public:
    using Error::Error;
};

// Reads a text file line by line as UTF-8, without holding the whole file.
//
// Such files are written by spreadsheet programs either in UTF-8 or in the
// Windows-1251 code page. A file that is valid UTF-8 throughout is read as
// UTF-8 (a leading byte-order mark is dropped); any other file is read as
// Windows-1251 and converted. Lines end at LF, CR LF or a lone CR; the line
// break is not part of the line, and a break at the very end of the file does
// not start another line.
class CsvFileReader {
public:
    // Opens the file and finds its encoding; raises CsvReadError when the file
    // cannot be opened or read.
    explicit CsvFileReader(const std::filesystem::path& file);
    ~CsvFileReader();
    CsvFileReader(const CsvFileReader&) = delete;
    CsvFileReader& operator=(const CsvFileReader&) = delete;

    // The next line in UTF-8; false at the end of the file. Raises CsvReadError on a read error.
    bool readLine(std::string& line);
    // The same as a view, valid until the next read: of the file's own bytes where
    // they can be taken as they are, so that most lines are never copied.
    bool readLine(std::string_view& line);
    // True when the file is read as Windows-1251.
    bool isCp1251() const { return cp1251_; }

private:
    bool detectUtf8();
    // Refills the buffer; false at the end of the file.
    bool fill();
    void appendLine(const char* begin, const char* end, std::string& line) const;
    [[noreturn]] void failRead() const;

    std::string name_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool cp1251_ = false;
    bool skipLf_ = false;  // the previous line ended with CR; a following LF belongs to it
    std::string line_;     // lines readLine(std::string_view&) cannot take from the buffer
};

}  // namespace ovidat::reports
