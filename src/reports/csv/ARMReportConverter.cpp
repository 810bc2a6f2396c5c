/*
 * Forwards both BuildReport forms, arguments unchanged, to one TReportBuilder created in the
 * constructor and owned for the converter's lifetime. Every call on a converter goes to that same
 * builder instance.
 */
#include "reports/csv/ARMReportConverter.h"

#include "reports/csv/ReportBuilder.h"

namespace ovidat::reports {

TARMReportConverter::TARMReportConverter() : fReportBuilder(std::make_unique<TReportBuilder>()) {}

// Defined here because the header only declares TReportBuilder, and the unique_ptr needs the
// complete type to delete it.
TARMReportConverter::~TARMReportConverter() = default;

bool TARMReportConverter::BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath,
                                      const std::string& pCodeEsni, std::int64_t pID_REF, std::int64_t pID_P,
                                      const std::string& pAppVer, std::string& xmlReport, std::string& errorMsg)
{
    return fReportBuilder->BuildReport(pXmlString, pCsvPath, pCodeEsni, pID_REF, pID_P, pAppVer, xmlReport, errorMsg);
}

bool TARMReportConverter::BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath,
                                      const std::string& pCodeEsni, std::int64_t pID_REF, std::int64_t pID_P,
                                      const std::string& pAppVer, const std::function<void(std::string_view)>& sink,
                                      std::string& errorMsg)
{
    return fReportBuilder->BuildReport(pXmlString, pCsvPath, pCodeEsni, pID_REF, pID_P, pAppVer, sink, errorMsg);
}

}  // namespace ovidat::reports
