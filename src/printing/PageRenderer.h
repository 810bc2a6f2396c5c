#pragma once

#include <cstdint>
#include <string>

#include "printing/PageLayout.h"

namespace ovidat::printing {

// What the printed pages are drawn on: the pdf writer here, the printer and the preview
// in the desktop application. Coordinates are pixels (96 per inch) from the page's top
// left. Texts come laid out: each line is placed by the renderer with the metrics of
// the workbook, so that every canvas breaks and aligns them alike.
class IPageCanvas {
public:
    virtual ~IPageCanvas() = default;
    virtual void beginPage() = 0;
    virtual void endPage() = 0;
    virtual void fillRect(double x, double y, double w, double h, std::uint32_t bgr) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    // One line of text starting at `x` on the baseline `baseline`, in `font` at `points`;
    // `width` is its advance as the layout measured it, which a canvas whose own text
    // engine measures the font differently fits the line to.
    virtual void textLine(double x, double baseline, const std::string& text, const std::string& font, double points,
                          double width) = 0;
    // Text drawn until `endClip` shows only inside the rectangle.
    virtual void beginClip(double x, double y, double w, double h) = 0;
    virtual void endClip() = 0;
};

// Draws one page of the layout.
void renderPage(const PrintLayout& layout, std::size_t page, IPageCanvas& canvas);
// Draws every page.
void renderPages(const PrintLayout& layout, IPageCanvas& canvas);

}  // namespace ovidat::printing
