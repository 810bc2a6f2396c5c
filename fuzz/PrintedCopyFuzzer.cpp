// The printed copy of an arbitrary template document (the input) with a sample report,
// and of a sample template with an arbitrary report (the samples chosen by the input's
// length: the plain form or the one with a table of the second kind): model, view data, workbook and
// pages (each text laid out and placed as for drawing), and the WordprocessingML document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzData.h"
#include "common/Errors.h"
#include "printing/PageRenderer.h"
#include "printing/PrintedCopy.h"

namespace {

// Takes the drawing calls of the pages and keeps nothing.
class NullCanvas : public ovidat::printing::IPageCanvas {
public:
    void beginPage() override {}
    void endPage() override {}
    void fillRect(double, double, double, double, std::uint32_t) override {}
    void line(double, double, double, double) override {}
    void textLine(double, double, const std::string& text, const std::string&, double, double) override
    {
        drawn += text.size();
    }
    void beginClip(double, double, double, double) override {}
    void endClip() override {}
    std::size_t drawn = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    // The companion documents: the sample form, or the one with a table of the second kind.
    static const std::string templates[] = {fuzz::readTestData("printing/template.xml"),
                                            fuzz::readTestData("printing/second-kind-template.xml")};
    static const std::string reports[] = {fuzz::readTestData("printing/report.xml"),
                                          fuzz::readTestData("printing/second-kind-report.xml")};
    const std::string& templateText = templates[size % 2];
    const std::string& reportText = reports[size % 2];
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const bool inputIsTemplate : {true, false}) {
        try {
            printing::PrintedCopy copy;
            copy.LoadReport(inputIsTemplate ? reportText : input, inputIsTemplate ? input : templateText,
                            printing::TRespChars::forReport());
            if (!copy.loaded()) continue;
            const printing::PrintLayout layout = copy.RecalcSpreadSheet();
            NullCanvas canvas;
            printing::renderPages(layout, canvas);
            (void)copy.toWordML();
        } catch (const Error&) {
        }
    }
    return 0;
}
