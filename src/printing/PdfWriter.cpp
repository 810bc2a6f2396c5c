/*
 * Renders a PrintLayout into PDF bytes with cairo. writePdf creates a PDF surface that streams
 * into a std::string, wraps its context in a CairoCanvas and lets renderPages drive it. The canvas
 * converts the layout's 96-per-inch pixels to PDF points with one scale per page. Border lines are
 * buffered and stroked at endPage, and the current font face and size are kept between text lines.
 * Errors are checked once the surface is finished and raised as an ovidat::Error.
 */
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

// PDF units are points at 72 per inch, against the layout's 96 pixels per inch, which gives 0.75.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// Cairo's write callback appends each chunk of PDF output to the string given as closure and
// always reports success.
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
        // This save is matched by the restore in endPage, so the scale and line width do not pile
        // up from page to page.
        cairo_save(cr_);
        cairo_scale(cr_, kPointsPerPixel, kPointsPerPixel);
        cairo_set_line_width(cr_, 1.0);
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }

    void endPage() override
    {
        // Clears any leftover path so that only the buffered border lines are stroked, all at once
        // and in black.
        cairo_new_path(cr_);
        for (const auto& l : lines_) {
            cairo_move_to(cr_, l[0], l[1]);
            cairo_line_to(cr_, l[2], l[3]);
        }
        lines_.clear();
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_stroke(cr_);
        cairo_restore(cr_);
        // The page is emitted after the restore, so the next beginPage starts again from an
        // unscaled context.
        cairo_show_page(cr_);
    }

    void fillRect(double x, double y, double w, double h, std::uint32_t bgr) override
    {
        // Red is in the low byte, green in the next and blue above, so 0x0000FF is pure red. Black
        // is set again afterwards for later text and lines.
        cairo_set_source_rgb(cr_, (bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_fill(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }

    // Lines are collected and stroked once per page: one path is far cheaper than many.
    void line(double x1, double y1, double x2, double y2) override { lines_.push_back({x1, y1, x2, y2}); }

    // The layout was measured with cairo in this font, so the line has its width already.
    void textLine(double x, double baseline, const std::string& text, const std::string& font, double points,
                  double) override
    {
        // Cairo draws in the scaled context, so the point size is divided by 0.75 to give pixels:
        // 12 points become a 16-pixel font.
        useFont(font, points / kPointsPerPixel);
        cairo_move_to(cr_, x, baseline);
        cairo_show_text(cr_, text.c_str());
    }

    void beginClip(double x, double y, double w, double h) override
    {
        cairo_save(cr_);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_clip(cr_);
    }

    void endClip() override
    {
        cairo_restore(cr_);
        // This forces a mismatch, so the next useFont sets both the face and the size again.
        size_ = -1;  // the restore took back a font chosen inside the clip
    }

private:
    // The font face is looked up once per font name: a lookup is costly.
    void useFont(const std::string& font, double size)
    {
        // When only the size differs, the cached face is kept and just the size is reset.
        if (face_ && font == faceName_ && size == size_) return;
        if (!face_ || font != faceName_) {
            if (face_) cairo_font_face_destroy(face_);
            // Only normal slant and weight are used. The canvas holds one reference to the face
            // and releases the old one first; the destructor releases the last.
            face_ = cairo_toy_font_face_create(font.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            faceName_ = font;
        }
        cairo_set_font_face(cr_, face_);
        cairo_set_font_size(cr_, size);
        size_ = size;
    }

    cairo_t* cr_;
    cairo_font_face_t* face_ = nullptr;
    std::vector<std::array<double, 4>> lines_;
    std::string faceName_;
    double size_ = 0;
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
    // The context is destroyed before the surface is finished, and the status is read only after
    // finishing, when the last bytes have been written.
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw Error(std::string("Не удалось сформировать PDF: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
    return bytes;
}

}  // namespace ovidat::printing
