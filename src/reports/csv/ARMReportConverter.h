#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ovidat::reports {

class TReportBuilder;

// Converts a CSV report file into a report document for a template: the
// self-contained import component. The caller supplies the template text and
// the file, and shows the protocol.
class TARMReportConverter {
public:
    TARMReportConverter();
    ~TARMReportConverter();
    TARMReportConverter(const TARMReportConverter&) = delete;
    TARMReportConverter& operator=(const TARMReportConverter&) = delete;

    // See TReportBuilder::BuildReport: true with the report document and the
    // protocol; false with one error text when the whole import failed.
    bool BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath, const std::string& pCodeEsni,
                     std::int64_t pID_REF, std::int64_t pID_P, const std::string& pAppVer, std::string& xmlReport,
                     std::string& errorMsg);
    // The same with the document handed to `sink` piece by piece as it is written
    // (TReportBuilder::BuildReport); on false the pieces handed over are to be dropped.
    bool BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath, const std::string& pCodeEsni,
                     std::int64_t pID_REF, std::int64_t pID_P, const std::string& pAppVer,
                     const std::function<void(std::string_view)>& sink, std::string& errorMsg);

private:
    std::unique_ptr<TReportBuilder> fReportBuilder;
};

}  // namespace ovidat::reports
