// The printed copy of an arbitrary template document (the input) with the sample report,
// and of the sample template with an arbitrary report: model, view data, workbook and
// pages, and the WordprocessingML document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzData.h"
#include "common/Errors.h"
#include "printing/PrintedCopy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    static const std::string templateText = fuzz::readTestData("printing/template.xml");
    static const std::string reportText = fuzz::readTestData("printing/report.xml");
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const bool inputIsTemplate : {true, false}) {
        try {
            printing::PrintedCopy copy;
            copy.LoadReport(inputIsTemplate ? reportText : input, inputIsTemplate ? input : templateText,
                            printing::TRespChars::forReport());
            if (!copy.loaded()) continue;
            const printing::PrintLayout layout = copy.RecalcSpreadSheet();
            (void)layout.pages.size();
            (void)copy.toWordML();
        } catch (const Error&) {
        }
    }
    return 0;
}
