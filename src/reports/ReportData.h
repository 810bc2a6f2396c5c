#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reports/GraphCellIndex.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportDocument.h"

namespace ovidat::reports {

// The open report as the central data module holds it: the in-memory report document,
// the report datasets and the graph-cell index over them. It keeps the index honest:
// the index is dropped whenever the data under it changes (a report opened or read, a
// cell written or deleted), so a prepared index always describes the current values.
class ReportData {
public:
    ReportDocument& document() { return document_; }
    ReportDatasets& datasets() { return datasets_; }
    const ReportDatasets& datasets() const { return datasets_; }
    GraphCellIndex& index() { return index_; }

    // Opening a report: the stored text of the history version when the history is open,
    // else that of the report list, becomes the document; stub cells are emptied.
    void LoadReportXMLFromDS(const std::optional<std::string_view>& historyXml, std::string_view listXml);
    // Rows and cells from the document (see ReportDatasets::LoadReportDataSetsFromXML).
    void LoadReportDataSetsFromXML(const templates::TemplateDocument& templateDocument);
    void LoadMissingFixedRows(const templates::TemplateDocument& templateDocument, const RowIdSource& newRowId);
    void SaveDataSetToReportXMLDoc(const ReportHeader& header, const TUsers& users, const ReportWriteContext& context);

    // Cell access of the input table; writes drop the index.
    std::string GetValueGraphCellAsString(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt);
    void SetValueGraphCell(std::string_view numberDgp, std::string_view value, std::int64_t idUom, std::int64_t idDgp,
                           std::int64_t idRowRpt);
    void DeleteGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt);

    bool GraphCellDictPrepared() const { return index_.GraphCellDictPrepared(); }
    void GraphCellDictPrepare(const templates::TemplateDocument& templateDocument,
                              const GraphCellIndex::EventPump& pump = {});
    void GraphCellDictUnPrepare() { index_.GraphCellDictUnPrepare(); }

private:
    ReportDocument document_;
    ReportDatasets datasets_;
    GraphCellIndex index_;
};

}  // namespace ovidat::reports
