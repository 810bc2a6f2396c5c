#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reports/GraphCellTable.h"
#include "reports/GraphStubTable.h"
#include "reports/ReportDescription.h"
#include "reports/ReportDocument.h"
#include "reports/RowsTable.h"
#include "reports/Users.h"
#include "templates/ReportRowSource.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::reports {

// The header of the report version being written (a REPORTS row).
struct ReportHeader {
    std::optional<std::string> COMMENT_RPTI;
    std::optional<std::int64_t> ID_REF;
    std::int64_t ID_FT = -1;
    std::int64_t ID_P = -1;
    std::string CODE_ESN;
};

// What the writer takes from the running program.
struct ReportWriteContext {
    std::string APP_VER;      // ApplicationVersionText
    std::int64_t DB_VER = 0;  // structure version of the database
    std::int32_t FT_VER = 0;  // GetTemplateVersion
    UnitNameLookup GetNameESNByCode;
};

// APP_VER: the program version followed by ".ARM" in personal mode or ".MP" in server mode.
std::string ApplicationVersionText(const std::string& versionSoftware, bool personalMode);

// A new ID_ROWRPT (the database generator of "ROW_REPORT").
using RowIdSource = std::function<std::int64_t()>;

// The report datasets of the open report: rows, graph cells and stub cells, with the two
// conversions between them and the report document.
class ReportDatasets {
public:
    RowsTable& rows() { return rows_; }
    const RowsTable& rows() const { return rows_; }
    GraphCellTable& cells() { return cells_; }
    const GraphCellTable& cells() const { return cells_; }
    GraphStubTable& stubs() { return stubs_; }

    // Empties rows, cells and stub cells (a report being opened).
    void clear();

    // Rebuilds the document from the header, the responsible persons and the datasets.
    void SaveDataSetToReportXMLDoc(ReportDocument& document, const ReportHeader& header, const TUsers& users,
                                   const ReportWriteContext& context) const;

    // Replaces rows and cells with those of the document (ordered by ID_ROWRPT), deriving
    // CODE_DROW, FORMAT_UOM, NAME_UOM and ID_REFLST from the template; gives the document a
    // USERS element when it has none. Raises ReportFormatError (nothing changed) for a
    // value out of its field's range or a cell that appears twice.
    void LoadReportDataSetsFromXML(ReportDocument& document, const templates::TemplateDatasets& templateData);

    // Adds one row for every fixed template row (TYPE_ROW 1) that has no report row.
    void LoadMissingFixedRows(const templates::TemplateDatasets& templateData, const RowIdSource& newRowId);

private:
    RowsTable rows_;
    GraphCellTable cells_;
    GraphStubTable stubs_;
};

// The report rows as the template checks read them.
class RowsTableSource : public templates::IReportRowSource {
public:
    explicit RowsTableSource(const RowsTable& rows) : rows_(rows) {}
    std::size_t rowCount() const override { return rows_.size(); }
    templates::ReportRowInfo row(std::size_t index) const override;

private:
    const RowsTable& rows_;
};

}  // namespace ovidat::reports
