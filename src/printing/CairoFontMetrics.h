#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "printing/FontMetrics.h"

namespace ovidat::printing {

// Font metrics measured by cairo in the font that fontconfig chooses for a family name,
// with the options of a pdf surface (no hinting, unrounded advances), so that the widths
// are those of the drawn pdf. Advances are kept per character.
class CairoFontMetrics : public IFontMetrics {
public:
    CairoFontMetrics();
    ~CairoFontMetrics() override;
    CairoFontMetrics(const CairoFontMetrics&) = delete;
    CairoFontMetrics& operator=(const CairoFontMetrics&) = delete;

    double advance(const std::string& font, double points, std::string_view text) override;
    LineMetrics line(const std::string& font, double points) override;

private:
    struct Face;
    Face& face(const std::string& font, double points);

    std::mutex mutex_;
    std::map<std::pair<std::string, double>, std::unique_ptr<Face>> faces_;
};

}  // namespace ovidat::printing
