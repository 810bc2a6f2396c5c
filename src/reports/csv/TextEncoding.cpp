/*
 * Validates UTF-8 with a shortcut that skips ASCII eight bytes at a time, converts Windows-1251
 * bytes to UTF-8, and tests UTF-8 text for bytes XML 1.0 rejects. validUtf8Prefix walks the input
 * and hands each non-ASCII lead to utf8Sequence, which classifies one sequence. isValidUtf8 only
 * asks that the prefix covers every byte. The converter uses a 64-entry table for 0x80..0xBF and
 * plain arithmetic for 0xC0..0xFF, then encodes through appendUtf8.
 */
#include "reports/csv/TextEncoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace ovidat::reports {

namespace {

// Unicode code points of the Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<std::uint16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Encodes in one to three bytes, which covers every value passed here (16-bit table entries and
// U+0410..U+044F); e.g. U+0410 gives 0xC0|0x10 = 0xD0, then 0x80|0x10 = 0x90.
void appendUtf8(std::uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Incomplete means the bytes ran out while every byte so far was allowed, so a chunked caller can
// retry once more input arrives.
enum class Step { Complete, Incomplete, Invalid };

// Checks the sequence that starts at bytes[at]; on Complete, `length` is its size.
Step utf8Sequence(std::string_view bytes, std::size_t at, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        length = 1;
        return Step::Complete;
    }
    // Only the second byte's range depends on the lead; every later byte must be 0x80..0xBF.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Leads 0xC0, 0xC1, 0xF5..0xFF and stray continuation bytes 0x80..0xBF all end as Invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return Step::Invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The end of input is checked before each byte is read, so a truncated but so far valid
        // sequence is Incomplete rather than Invalid; e.g. E0 A0 at the end gives Incomplete.
        if (at + i >= bytes.size()) return Step::Incomplete;
        const unsigned char next = byte(at + i);
        if (i == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return Step::Invalid;
    }
    return Step::Complete;
}

}  // namespace

std::size_t validUtf8Prefix(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Eight ASCII bytes at a time: the common case of such files.
        std::uint64_t word = 0;
        // The word test needs eight bytes left; memcpy avoids an unaligned load, and any set high
        // bit sends this position to the byte-wise path.
        if (bytes.size() - at >= sizeof word) {
            std::memcpy(&word, bytes.data() + at, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        const Step step = utf8Sequence(bytes, at, length);
        if (step == Step::Invalid) return std::string_view::npos;
        // The start of an incomplete tail is returned so the next chunk can begin with those
        // bytes; e.g. "ab" followed by D0 returns 2.
        if (step == Step::Incomplete) return at;
        at += length;
    }
    return at;
}

bool isValidUtf8(std::string_view bytes)
{
    return validUtf8Prefix(bytes) == bytes.size();
}

void appendCp1251AsUtf8(std::string_view bytes, std::string& out)
{
    // Reserves two output bytes per input byte, what Cyrillic letters take; the string still grows
    // if more is needed.
    out.reserve(out.size() + bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else if (byte >= 0xC0)
            appendUtf8(0x0410u + (byte - 0xC0u), out);
        else
            appendUtf8(kCp1251High[byte - 0x80u], out);
    }
}

bool isXmlText(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Works on raw bytes, not decoded characters: C0 controls other than tab, line feed and
        // carriage return are refused, and 0x7F is allowed.
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (byte == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            static_cast<unsigned char>(utf8[i + 2]) >= 0xBE)
            return false;
    }
    return true;
}

}  // namespace ovidat::reports
