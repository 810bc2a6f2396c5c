// The report reader (SAX capture of rows and cells, DOM of the rest), the
// loading of its datasets against the sample report template, and the comparison
// of versions: a document compared with itself differs in nothing, and one compared
// with the sample report is named from the template without failing. The reading
// pass that also validates against the report schema reads what the reader reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzData.h"
#include "common/Errors.h"
#include "reports/ComparisonNames.h"
#include "reports/ReportComparison.h"
#include "reports/ReportDatasets.h"
#include "common/Resources.h"
#include "reports/ReportDocument.h"
#include "reports/ReportValidation.h"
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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const reports::ValidatedReport validated =
            reports::ReadAndValidateReport(text, common::Resources::find(reports::kReportSchemaResource).value());
        try {
            const reports::ReportDocument plain = reports::ReportDocument::parse(text);
            if (validated.rowError || validated.document.toString() != plain.toString()) std::abort();
        } catch (const reports::ReportFormatError&) {
            if (!validated.rowError) std::abort();
        }
    } catch (const Error&) {
    }
    return 0;
}
