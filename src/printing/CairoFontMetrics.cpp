/*
 * Measures text with cairo scaled fonts, cached per family name and point size. advance() and
 * line() take the mutex, fetch or build the Face for that pair, and answer from it. advance()
 * walks the UTF-8 text one character at a time and sums per-character advances cached in the Face,
 * so cairo measures each character at most once per face. Faces live as long as the metrics
 * object, and defaultFontMetrics hands out one shared instance.
 */
#include "printing/CairoFontMetrics.h"

#include <cairo.h>

namespace ovidat::printing {

namespace {

// Converts points to device units at 96 per inch; for example, 12 pt gives 16.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

// The next character of a UTF-8 text as its own bytes; an invalid byte stands for U+FFFD,
// so that cairo never sees an invalid string.
std::string_view nextCharacter(std::string_view text, std::size_t& at, char32_t& code)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // The lead byte decides the length: 0x00–0x7F gives 1, 0xC0–0xDF gives 2, 0xE0–0xEF gives 3
    // and 0xF0–0xF7 gives 4. A continuation byte or 0xF8 and above gives 0, which marks the
    // character invalid.
    std::size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && at + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) valid = (byte(at + i) & 0xC0) == 0x80;
    if (!valid) {
        // Only one byte is skipped, so the bytes after a bad lead are examined again as possible
        // lead bytes.
        ++at;
        code = 0xFFFD;
        return kReplacement;
    }
    // The mask keeps the payload bits of the lead byte. For example, D0 96 gives 0xD0 & 0x1F =
    // 0x10, then (0x10 << 6) | 0x16 = 0x416.
    code = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(at + i) & 0x3F);
    const std::string_view character = text.substr(at, length);
    at += length;
    return character;
}

}  // namespace

struct CairoFontMetrics::Face {
    cairo_scaled_font_t* font = nullptr;
    LineMetrics line;
    std::unordered_map<char32_t, double> advances;

    ~Face()
    {
        if (font) cairo_scaled_font_destroy(font);
    }

    double advanceOf(char32_t code, std::string_view character)
    {
        // The cache is keyed by code point, so every invalid byte shares the 0xFFFD entry. Each
        // width is the isolated advance of one character, and the sum includes no pairing between
        // neighbours.
        const auto known = advances.find(code);
        if (known != advances.end()) return known->second;
        const std::string text(character);
        cairo_text_extents_t extents{};
        cairo_scaled_font_text_extents(font, text.c_str(), &extents);
        return advances[code] = extents.x_advance;
    }
};

CairoFontMetrics::CairoFontMetrics() = default;
CairoFontMetrics::~CairoFontMetrics() = default;

CairoFontMetrics::Face& CairoFontMetrics::face(const std::string& font, double points)
{
    // The operator[] call creates an empty slot on first use. The key uses the exact double, so
    // 12.0 and 12.5 points get separate faces.
    auto& slot = faces_[{font, points}];
    if (slot) return *slot;
    auto face = std::make_unique<Face>();
    cairo_font_face_t* family = cairo_toy_font_face_create(font.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t size;
    cairo_matrix_t identity;
    // The size matrix scales glyphs to device units. With an identity transformation, the extents
    // come back in those same units.
    cairo_matrix_init_scale(&size, points * kPixelsPerPoint, points * kPixelsPerPoint);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    face->font = cairo_scaled_font_create(family, &size, &identity, options);
    cairo_font_options_destroy(options);
    // The scaled font holds its own reference to the face, so the reference from creation can be
    // released here.
    cairo_font_face_destroy(family);
    cairo_font_extents_t extents{};
    cairo_scaled_font_extents(face->font, &extents);
    face->line = {extents.ascent, extents.height};
    slot = std::move(face);
    return *slot;
}

double CairoFontMetrics::advance(const std::string& font, double points, std::string_view text)
{
    // The lock covers the whole call because face() may insert into faces_ and advanceOf may
    // insert into a face's cache.
    const std::lock_guard<std::mutex> lock(mutex_);
    Face& f = face(font, points);
    double width = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::string_view character = nextCharacter(text, at, code);
        width += f.advanceOf(code, character);
    }
    return width;
}

LineMetrics CairoFontMetrics::line(const std::string& font, double points)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return face(font, points).line;
}

IFontMetrics& defaultFontMetrics()
{
    // Created on first call (initialisation is thread-safe) and shared by every caller until exit.
    static CairoFontMetrics metrics;
    return metrics;
}

}  // namespace ovidat::printing
