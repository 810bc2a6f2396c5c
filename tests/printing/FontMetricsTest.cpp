/*
 * Checks layoutLines, which splits text into the lines it occupies in a box of a given width using
 * a supplied width function. Also checks CairoFontMetrics, which measures real glyph advances and
 * the line metrics of a named font.
 */
#include "printing/FontMetrics.h"

#include <gtest/gtest.h>

#include "printing/CairoFontMetrics.h"

namespace ovidat::printing {
namespace {

// Every character 10 pixels wide, whatever it is.
double tenEach(std::string_view text)
{
    double width = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only lead bytes add 10 and each
    // Cyrillic letter counts once.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 10;
    return width;
}

TEST(FontMetricsTest, LinesOfATextInABox)
{
    struct Case {
        const char* text;
        double width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // At 10 pixels a character, a 100-wide box holds 10 characters. "два слова" (9 characters)
    // fits and the next word moves on, and a word longer than 10 characters is cut every 10. With
    // wrap off, only CR LF or LF starts a new line. Empty text still gives one empty line, and
    // width 0 still places one character per line.
    const Case cases[] = {
        {"короткий", 100, true, {"короткий"}},
        {"два слова и ещё три", 100, true, {"два слова", "и ещё три"}},
        {"два слова и ещё три", 100, false, {"два слова и ещё три"}},
        {"строка\r\nвторая\nтретья", 100, false, {"строка", "вторая", "третья"}},
        {"abcdefghijklmnopqrstuvwxy", 100, true, {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"ab abcdefghijklmnop cd", 100, true, {"ab", "abcdefghij", "klmnop cd"}},
        {"", 100, true, {""}},
        {"слово", 0, true, {"с", "л", "о", "в", "о"}},
    };
    for (const Case& c : cases) EXPECT_EQ(layoutLines(c.text, c.width, c.wrap, tenEach), c.lines) << c.text;
}

TEST(FontMetricsTest, CairoMeasuresTheFontOfThePdf)
{
    CairoFontMetrics metrics;
    const double wide = metrics.advance("Times New Roman", 10, "ШШШШШШШШШШ");
    const double narrow = metrics.advance("Times New Roman", 10, "iiiiiiiiii");
    EXPECT_GT(wide, 2 * narrow) << "widths of the real glyphs, not an average character";
    // Advances add up: five of each glyph measure half the wide string plus half the narrow one.
    EXPECT_DOUBLE_EQ(metrics.advance("Times New Roman", 10, "ШШШШШiiiii"), wide / 2 + narrow / 2);
    EXPECT_NEAR(metrics.advance("Times New Roman", 20, "слово"), 2 * metrics.advance("Times New Roman", 10, "слово"), 1e-6);
    const LineMetrics line = metrics.line("Times New Roman", 10);
    // Bounds are in pixels. A 10-point font is 10*96/72 pixels tall, and a line must exceed that
    // but stay under twice it.
    EXPECT_GT(line.height, 10 * 96.0 / 72.0);
    EXPECT_LT(line.height, 2 * 10 * 96.0 / 72.0);
    EXPECT_GT(line.ascent, 0);
    EXPECT_LT(line.ascent, line.height);
    EXPECT_GT(metrics.advance("Times New Roman", 10, std::string("a\xFF\xC3", 3)), 0) << "invalid UTF-8 measured, not refused";
}

}  // namespace
}  // namespace ovidat::printing
