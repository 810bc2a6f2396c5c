#pragma once

#include <string>
#include <string_view>

// Character encodings of text files that come from other programs.
namespace ovidat::reports {

// True when the bytes are well-formed UTF-8 (shortest forms only, no surrogates,
// nothing above U+10FFFF). Plain ASCII is valid UTF-8.
bool isValidUtf8(std::string_view bytes);

// Length of the valid UTF-8 prefix of `bytes` that ends on a character boundary,
// when the rest is an incomplete (so far valid) sequence; std::string_view::npos
// when the bytes hold an invalid sequence. Used to validate a file chunk by chunk.
std::size_t validUtf8Prefix(std::string_view bytes);

// Appends the Windows-1251 bytes converted to UTF-8. Byte 0x98, unassigned in
// that code page, becomes U+FFFD.
void appendCp1251AsUtf8(std::string_view bytes, std::string& out);

// True when the UTF-8 text holds only characters that XML 1.0 allows
// (tab, line feed, carriage return, U+0020 and above except U+FFFE and U+FFFF).
bool isXmlText(std::string_view utf8);

// a == b for the short texts of a CSV line (codes, numbers), compared in place
// rather than through a library call per comparison.
inline bool sameShortText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace ovidat::reports
