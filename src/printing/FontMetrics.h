#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ovidat::printing {

// The vertical metrics of a font at one size, in pixels (96 per inch).
struct LineMetrics {
    double ascent = 0;  // from the top of a line to its baseline
    double height = 0;  // from one baseline to the next
};

// Measures text in the fonts of the printed copy. Widths are additive: the advance of a
// text is the sum of the advances of its characters, as the pages are drawn.
class IFontMetrics {
public:
    virtual ~IFontMetrics() = default;
    // The advance width of one line of UTF-8 text in pixels.
    virtual double advance(const std::string& font, double points, std::string_view text) = 0;
    virtual LineMetrics line(const std::string& font, double points) = 0;
};

// The metrics of the fonts the pdf is drawn with: cairo over fontconfig and FreeType, so
// that "Times New Roman" is measured in the font that stands for it on this machine.
// Shared by the process; safe to use from several threads.
IFontMetrics& defaultFontMetrics();

// The lines of a text in a box `width` pixels wide: its own line breaks ("\n" or "\r\n"),
// and with `wrap` words moved to the next line where they do not fit; a word wider than
// the box is broken between characters.
std::vector<std::string> layoutLines(std::string_view text, double width, bool wrap,
                                     const std::function<double(std::string_view)>& advance);

// Space between a cell's border and its text, in pixels, horizontally and vertically.
inline constexpr double kCellPaddingX = 2;
inline constexpr double kCellPaddingY = 3;

}  // namespace ovidat::printing
