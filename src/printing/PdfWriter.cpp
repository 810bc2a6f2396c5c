#include "printing/PdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <memory>
#include <vector>

#include "common/Errors.h"
#include "printing/PageRenderer.h"

namespace ovidat::printing {

namespace {

constexpr double kPointsPerPixel = 72.0 / 96.0;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

class CairoCanvas : public IPageCanvas {
public:
    explicit CairoCanvas(cairo_t* cr) : cr_(cr) {}
    ~CairoCanvas() override
    {
        if (face_) cairo_font_face_destroy(face_);
    }
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    void beginPage() override
    {
        cairo_save(cr_);
        cairo_scale(cr_, kPointsPerPixel, kPointsPerPixel);
        cairo_set_line_width(cr_, 1.0);
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }

    void endPage() override
    {
        cairo_new_path(cr_);
        for (const auto& l : lines_) {
            cairo_move_to(cr_, l[0], l[1]);
            cairo_line_to(cr_, l[2], l[3]);
        }
        lines_.clear();
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_stroke(cr_);
        cairo_restore(cr_);
        cairo_show_page(cr_);
    }

    void fillRect(double x, double y, double w, double h, std::uint32_t bgr) override
    {
        cairo_set_source_rgb(cr_, (bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_fill(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }

    // Lines are collected and stroked once per page: one path is far cheaper than many.
    void line(double x1, double y1, double x2, double y2) override { lines_.push_back({x1, y1, x2, y2}); }

    void text(double x, double y, double w, double h, const std::string& text, const TextLook& look) override
    {
        useFont(look.font, look.size / kPointsPerPixel);
        const cairo_font_extents_t& font = extents_;
        const std::vector<std::string> lines = layoutLines(text, w, look.wrap);
        const double total = font.height * static_cast<double>(lines.size());
        // Text that overflows its cell is clipped to it; the usual text is not (a clip is costly).
        const bool clip = total > h || (lines.size() == 1 && advance(lines.front()) > w);
        if (clip) {
            cairo_save(cr_);
            cairo_rectangle(cr_, x, y, w, h);
            cairo_clip(cr_);
        }
        double top = y;
        if (look.vAlign == VAlign::Centre) top = y + (h - total) / 2;
        if (look.vAlign == VAlign::Bottom) top = y + h - total;
        for (const std::string& line : lines) {
            const double width = advance(line);
            double left = x;
            if (look.hAlign == HAlign::Centre) left = x + (w - width) / 2;
            if (look.hAlign == HAlign::Right) left = x + w - width;
            cairo_move_to(cr_, left, top + font.ascent);
            cairo_show_text(cr_, line.c_str());
            top += font.height;
        }
        if (clip) cairo_restore(cr_);
    }

private:
    // The font face is looked up once per font name: a lookup is costly.
    void useFont(const std::string& font, double size)
    {
        if (face_ && font == faceName_ && size == size_) return;
        if (!face_ || font != faceName_) {
            if (face_) cairo_font_face_destroy(face_);
            face_ = cairo_toy_font_face_create(font.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            faceName_ = font;
        }
        cairo_set_font_face(cr_, face_);
        cairo_set_font_size(cr_, size);
        cairo_font_extents(cr_, &extents_);
        size_ = size;
        measured_.clear();
    }

    // The width of a text in the current font; the last one is remembered, since a line
    // is measured for wrapping, clipping and alignment in turn.
    double advance(const std::string& text)
    {
        if (!measured_.empty() && text == measured_) return measuredWidth_;
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, text.c_str(), &extents);
        measured_ = text;
        measuredWidth_ = extents.x_advance;
        return extents.x_advance;
    }

    // The lines of the text: its own line breaks, and words wrapped at the width.
    std::vector<std::string> layoutLines(const std::string& text, double width, bool wrap)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find('\n', start);
            std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
            if (wrap) wrapParagraph(paragraph, width, lines);
            else lines.push_back(paragraph);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    void wrapParagraph(const std::string& paragraph, double width, std::vector<std::string>& lines)
    {
        if (advance(paragraph) <= width) {
            lines.push_back(paragraph);
            return;
        }
        std::string current;
        std::size_t start = 0;
        while (start <= paragraph.size()) {
            std::size_t end = paragraph.find(' ', start);
            if (end == std::string::npos) end = paragraph.size();
            const std::string word = paragraph.substr(start, end - start);
            const std::string candidate = current.empty() ? word : current + " " + word;
            if (!current.empty() && advance(candidate) > width) {
                lines.push_back(current);
                current = word;
            } else {
                current = candidate;
            }
            start = end + 1;
        }
        lines.push_back(current);
    }

    cairo_t* cr_;
    cairo_font_face_t* face_ = nullptr;
    std::vector<std::array<double, 4>> lines_;
    std::string faceName_;
    double size_ = 0;
    cairo_font_extents_t extents_{};
    std::string measured_;
    double measuredWidth_ = 0;
};

}  // namespace

std::string writePdf(const PrintLayout& layout)
{
    std::string bytes;
    const double width = PageGeometry::kWidth * kPointsPerPixel;
    const double height = PageGeometry::kHeight * kPointsPerPixel;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_pdf_surface_create_for_stream(appendBytes, &bytes, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    CairoCanvas canvas(cr.get());
    renderPages(layout, canvas);
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw Error(std::string("Не удалось сформировать PDF: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
    return bytes;
}

}  // namespace ovidat::printing
