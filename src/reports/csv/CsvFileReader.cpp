/*
 * Reads a CSV file as UTF-8 lines from a growing buffer. Before any line is read, the constructor
 * validates the whole file as UTF-8, and a file that fails is treated as CP1251 and converted line
 * by line. Line breaks are \n, \r or \r\n. skipLf_ carries a pending \r across calls and chunk
 * boundaries. The string_view form returns a view into the buffer when the line lies whole in it
 * and needs no conversion. Otherwise it falls back to the copying form through line_. A view stays
 * valid only until the next read.
 */
#include "reports/csv/CsvFileReader.h"

#include <cerrno>
#include <cstring>

#include "reports/csv/TextEncoding.h"

namespace ovidat::reports {

namespace {

constexpr std::size_t kChunk = 1 << 20;

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

}  // namespace

CsvFileReader::CsvFileReader(const std::filesystem::path& file) : name_(file.string()), buffer_(kChunk)
{
    file_ = std::fopen(name_.c_str(), "rb");
    if (file_ == nullptr) throw CsvReadError("Не удалось открыть файл \"" + name_ + "\": " + std::strerror(errno));
    // The destructor does not run when the constructor throws, so the file is closed here.
    try {
        cp1251_ = !detectUtf8();
        // Detection consumed the file, so reading restarts from the beginning.
        if (std::fseek(file_, 0, SEEK_SET) != 0) failRead();
        pos_ = end_ = 0;
        // For a UTF-8 file, a three-byte marker at the start is skipped before the first line.
        if (!cp1251_ && fill() && end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    } catch (...) {
        std::fclose(file_);
        throw;
    }
}

CsvFileReader::~CsvFileReader()
{
    std::fclose(file_);
}

void CsvFileReader::failRead() const
{
    throw CsvReadError("Не удалось прочитать файл \"" + name_ + "\": " + std::strerror(errno));
}

bool CsvFileReader::fill()
{
    const std::size_t kept = end_ - pos_;
    // Unconsumed bytes move to the front so the new read appends after them.
    if (kept > 0 && pos_ > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
    pos_ = 0;
    end_ = kept;
    // The buffer grows when less than half a chunk is free. For example, keeping 700 KiB of a 1
    // MiB buffer leaves 324 KiB free, so the buffer doubles to 2 MiB.
    if (buffer_.size() - end_ < kChunk / 2) buffer_.resize(buffer_.size() * 2);
    errno = 0;
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    // A zero read without an error flag is end of file, and fill returns false.
    if (got == 0 && std::ferror(file_) != 0) failRead();
    end_ += got;
    return got > 0;
}

// Reads the whole file once; true when it is valid UTF-8.
bool CsvFileReader::detectUtf8()
{
    pos_ = end_ = 0;
    bool valid = true;
    while (valid && fill()) {
        const std::string_view chunk(buffer_.data(), end_);
        const std::size_t prefix = validUtf8Prefix(chunk);
        if (prefix == std::string_view::npos)
            valid = false;
        else
            pos_ = prefix;  // an incomplete sequence at the end waits for the next chunk
    }
    // A valid prefix that never reached end_ means the file ends inside a sequence. An empty file
    // counts as UTF-8.
    return valid && pos_ == end_;
}

void CsvFileReader::appendLine(const char* begin, const char* end, std::string& line) const
{
    if (cp1251_)
        appendCp1251AsUtf8(std::string_view(begin, static_cast<std::size_t>(end - begin)), line);
    else
        line.append(begin, end);
}

bool CsvFileReader::readLine(std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        // A last line without a break still returns true; a trailing break yields no extra empty
        // line.
        if (pos_ == end_ && !fill()) return any;
        if (skipLf_) {
            skipLf_ = false;
            // This \n completes a \r\n whose \r ended the previous read. If it was the last
            // buffered byte, the loop refills.
            if (buffer_[pos_] == '\n' && ++pos_ == end_) continue;
        }
        const char* begin = buffer_.data() + pos_;
        const char* stop = buffer_.data() + end_;
        const char* at = begin;
        while (at != stop && !isLineBreak(*at)) ++at;
        appendLine(begin, at, line);
        any = true;
        if (at == stop) {
            pos_ = end_;
            // The line runs past the buffered data, so the loop consumes this part and keeps
            // appending from the next chunk.
            continue;
        }
        skipLf_ = *at == '\r';
        pos_ = static_cast<std::size_t>(at - buffer_.data()) + 1;
        return true;
    }
}

bool CsvFileReader::readLine(std::string_view& line)
{
    if (pos_ == end_ && !fill()) return false;
    if (skipLf_ && buffer_[pos_] == '\n') {
        skipLf_ = false;
        // A file ending in \r\n, with the \n only now consumed, has no further line.
        if (++pos_ == end_ && !fill()) return false;
    }
    skipLf_ = false;
    const char* begin = buffer_.data() + pos_;
    const char* stop = buffer_.data() + end_;
    const char* at = begin;
    while (at != stop && !isLineBreak(*at)) ++at;
    // A line that crosses the buffer end or needs conversion is built by the copying reader. The
    // view then refers to line_.
    if (at == stop || cp1251_) {
        const bool any = readLine(line_);
        line = line_;
        return any;
    }
    line = std::string_view(begin, static_cast<std::size_t>(at - begin));
    skipLf_ = *at == '\r';
    pos_ = static_cast<std::size_t>(at - buffer_.data()) + 1;
    return true;
}

}  // namespace ovidat::reports
