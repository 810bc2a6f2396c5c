// The report reader (SAX capture of rows and cells, DOM of the rest) and the
// loading of its datasets against the sample report template.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzData.h"
#include "common/Errors.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportDocument.h"
#include "templates/TemplateDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    static const templates::TemplateDocument templateDocument =
        templates::TemplateDocument::parse(fuzz::readTestData("reports/template.xml"));
    try {
        reports::ReportDocument document =
            reports::ReportDocument::parse(std::string(reinterpret_cast<const char*>(data), size));
        reports::ReportDatasets datasets;
        datasets.LoadReportDataSetsFromXML(document, *templateDocument.datasets());
    } catch (const Error&) {
    }
    return 0;
}
