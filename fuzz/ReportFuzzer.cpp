// The report reader (SAX capture of rows and cells, DOM of the rest), the
// loading of its datasets against the sample report template, and the comparison
// of versions: a document compared with itself differs in nothing, and one compared
// with the sample report is named from the template without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzData.h"
#include "common/Errors.h"
#include "reports/ComparisonNames.h"
#include "reports/ReportComparison.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportDocument.h"
#include "templates/TemplateDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    static const templates::TemplateDocument templateDocument =
        templates::TemplateDocument::parse(fuzz::readTestData("reports/template.xml"));
    static const reports::ReportDocument sample = reports::ReportDocument::parse(fuzz::readTestData("reports/report.xml"));
    try {
        reports::ReportDocument document =
            reports::ReportDocument::parse(std::string(reinterpret_cast<const char*>(data), size));
        if (!reports::CompareReports(document, document).empty()) std::abort();
        const auto lines = reports::ComparisonLines(reports::CompareReports(sample, document),
                                                    reports::ComparisonNames(templateDocument.datasets().get()));
        (void)lines;
        reports::ReportDatasets datasets;
        datasets.LoadReportDataSetsFromXML(document, *templateDocument.datasets());
    } catch (const Error&) {
    }
    return 0;
}
