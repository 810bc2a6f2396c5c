#pragma once

#include <cstdint>
#include <string>

#include "printing/PageLayout.h"

namespace ovidat::printing {

struct TextLook {
    std::string font;
    double size = 10;  // points
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = false;
};

// What the printed pages are drawn on: the pdf writer here, the printer and the preview
// in the desktop application. Coordinates are pixels (96 per inch) from the page's top left.
class IPageCanvas {
public:
    virtual ~IPageCanvas() = default;
    virtual void beginPage() = 0;
    virtual void endPage() = 0;
    virtual void fillRect(double x, double y, double w, double h, std::uint32_t bgr) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    // The text inside the rectangle, clipped to it.
    virtual void text(double x, double y, double w, double h, const std::string& text, const TextLook& look) = 0;
};

// Draws one page of the layout.
void renderPage(const PrintLayout& layout, std::size_t page, IPageCanvas& canvas);
// Draws every page.
void renderPages(const PrintLayout& layout, IPageCanvas& canvas);

}  // namespace ovidat::printing
