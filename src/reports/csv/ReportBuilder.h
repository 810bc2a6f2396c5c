#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/csv/CsvRowParser.h"
#include "reports/csv/DeadCellSet.h"
#include "reports/csv/GraphCell.h"
#include "reports/csv/GraphCellKeySet.h"
#include "reports/csv/ReferenceLineCache.h"
#include "reports/csv/RowMerger.h"
#include "reports/csv/RowReport.h"
#include "reports/csv/ValueFormatCheck.h"

namespace ovidat::templates {
class TTAVRO_TEMPLATE_BUILDER;
class TTAVRO_Template;
class TTAVRO_Table;
struct TTAVRO_Graph;
}  // namespace ovidat::templates

namespace ovidat::reports {

class XmlTextWriter;

// Turns a CSV report file into a report document for one template, with a
// protocol of what was taken and what was rejected. Never touches the
// database. One instance per conversion; it owns the rows and cells it built.
//
// Report row identifiers: the import cannot draw them from the database, so
// it numbers its rows from kImportedRowIdBase + 1 upwards, a range that the
// row generator (counting from 1 for every row ever stored) never reaches.
// Rows that the input table adds later take generator values below it, and
// identifiers stay unique within the report.
class TReportBuilder {
public:
    static constexpr std::int64_t kImportedRowIdBase = 1'000'000'000'000'000;

    // Takes the report document piece by piece, in order (see BuildReport).
    using TextSink = std::function<void(std::string_view piece)>;

    explicit TReportBuilder(std::int64_t firstRowId = kImportedRowIdBase + 1);
    ~TReportBuilder();
    TReportBuilder(const TReportBuilder&) = delete;
    TReportBuilder& operator=(const TReportBuilder&) = delete;

    // Builds the report of the CSV file pCsvPath for the template text pXmlString.
    // True with xmlReport = the report document and errorMsg = the protocol; false
    // (xmlReport empty) with errorMsg = the one error text when the template cannot
    // be built, the file cannot be read or the document cannot be written. Rejected
    // lines do not make the result false. pID_REF is -1 for a report without detailing.
    bool BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath, const std::string& pCodeEsni,
                     std::int64_t pID_REF, std::int64_t pID_P, const std::string& pAppVer, std::string& xmlReport,
                     std::string& errorMsg);
    // The same, with the document handed to `sink` in pieces of about a mebibyte as it
    // is written, so that it is never held whole. On false the pieces already handed
    // over are no document and must be dropped (a file written whole or not at all).
    // Whatever the sink raises passes through BuildReport unchanged.
    bool BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath, const std::string& pCodeEsni,
                     std::int64_t pID_REF, std::int64_t pID_P, const std::string& pAppVer, const TextSink& sink,
                     std::string& errorMsg);

    const std::vector<TRowReport>& RowList() const { return fRowList; }
    const GraphCellList& GraphList() const { return fGraphList; }

private:
    struct ReportHeader {
        const std::string& codeEsn;
        std::int64_t idRef;
        std::int64_t idP;
        const std::string& appVer;
    };

    // The answer of the last lookup of a text in a dictionary: consecutive lines mostly
    // name the same table and graph, often the same row.
    struct LastLookup {
        const void* owner = nullptr;  // nullptr: nothing remembered
        std::string text;
        const void* found = nullptr;
    };
    template <class Found, class Find>
    static const Found* remembered(LastLookup& last, const void* owner, std::string_view text, Find find);

    void reset();
    bool build(std::string_view pXmlString, const std::filesystem::path& pCsvPath, const ReportHeader& header,
               std::string& xmlReport, const TextSink* sink, std::string& errorMsg);
    void readFile(const templates::TTAVRO_Template& built, const std::filesystem::path& file, std::string& protocol);
    void processLine(const templates::TTAVRO_Template& built, std::string_view line, std::size_t number,
                     std::string& protocol);
    void rememberLine(const templates::TTAVRO_Template& built, const ReferenceLineCache::Key& key,
                      const std::string& note);
    void addCell(const templates::TTAVRO_Table& table, const templates::TTAVRO_Graph& graph, const TRowReport& row,
                 std::int64_t idRowrpt, std::size_t number, std::string& protocol);
    std::size_t documentSizeLimit(const ReportHeader& header) const;
    static void writeDescription(const ReportHeader& header, std::int64_t idFt, XmlTextWriter& node);
    void writeReport(const ReportHeader& header, std::int64_t idFt, std::string& text, const TextSink* sink) const;

    std::vector<TRowReport> fRowList;
    GraphCellList fGraphList;
    std::int64_t fFirstRowId;
    std::int64_t curID_ROWRPT;
    std::unique_ptr<templates::TTAVRO_TEMPLATE_BUILDER> fTemplateBuilder;
    TCsvRowParser fParser;
    RowMerger fRowMerger;
    ReferenceLineCache fLineCache;
    GraphCellKeySet fCellKeys;
    DeadCellSet fDeadCells;
    ValueFormatChecker fFormats;
    LastLookup fLastTable, fLastRow, fLastGraph;
    std::size_t fAccepted = 0;
};

// Protocol texts of reading the file.
inline constexpr const char* kHeadingLine = "зарезирвирована для заголовков, строка исключена из обработки";
inline constexpr const char* kTableNotFound = "таблица с указанным номером не найдена";
inline constexpr const char* kRowNotFound = "строка с указанным кодом не найдена";
inline constexpr const char* kGraphNotFound = "графа с указанным номером не найдена";
inline constexpr const char* kDeadCell = "попытка записи в незаполняемую ячейку отчёта, строка исключена из обработки";
inline constexpr const char* kRepeatedValue =
    "обнаружено повторное значение для уже обработанной ячейки отчёта, строка исключена из обработки";
inline constexpr const char* kLineExcluded = ", строка исключена из обработки";

}  // namespace ovidat::reports
