/*
 * Forwards each operation on the open report to its datasets or graph-cell index. Before any
 * change to the data under the index, it drops the index: loading the document, reloading rows and
 * cells, and writing or deleting a cell. GraphCellDictPrepare rebuilds the index from the rows and
 * cells as they stand at that moment.
 */
#include "reports/ReportData.h"

namespace ovidat::reports {

void ReportData::LoadReportXMLFromDS(const std::optional<std::string_view>& historyXml, std::string_view listXml)
{
    // Parsing comes first, so a parse error leaves the index, the stub cells and the current
    // document untouched.
    ReportDocument document = ReportDocument::parse(historyXml ? *historyXml : listXml);
    index_.GraphCellDictUnPrepare();
    datasets_.stubs().clear();
    // The old document is replaced only after parsing succeeded and the index and stubs were
    // reset.
    document_ = std::move(document);
}

void ReportData::LoadReportDataSetsFromXML(const templates::TemplateDocument& templateDocument)
{
    index_.GraphCellDictUnPrepare();
    // Reads the document loaded by LoadReportXMLFromDS. The template's datasets pointer is
    // dereferenced, so it must be set.
    datasets_.LoadReportDataSetsFromXML(document_, *templateDocument.datasets());
}

void ReportData::LoadMissingFixedRows(const templates::TemplateDocument& templateDocument, const RowIdSource& newRowId)
{
    datasets_.LoadMissingFixedRows(*templateDocument.datasets(), newRowId);
}

void ReportData::SaveDataSetToReportXMLDoc(const ReportHeader& header, const TUsers& users,
                                           const ReportWriteContext& context)
{
    datasets_.SaveDataSetToReportXMLDoc(document_, header, users, context);
}

std::string ReportData::GetValueGraphCellAsString(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt)
{
    return datasets_.cells().GetValueGraphCellAsString(idUom, idDgp, idRowRpt);
}

void ReportData::SetValueGraphCell(std::string_view numberDgp, std::string_view value, std::int64_t idUom,
                                   std::int64_t idDgp, std::int64_t idRowRpt)
{
    // The index is dropped before the write, so a write that throws still leaves no prepared index
    // over changed data.
    index_.GraphCellDictUnPrepare();
    datasets_.cells().SetValueGraphCell(numberDgp, value, idUom, idDgp, idRowRpt);
}

void ReportData::DeleteGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt)
{
    index_.GraphCellDictUnPrepare();
    datasets_.cells().DeleteGraphCell(idUom, idDgp, idRowRpt);
}

void ReportData::GraphCellDictPrepare(const templates::TemplateDocument& templateDocument,
                                      const GraphCellIndex::EventPump& pump)
{
    // The pump is passed through untouched; it is empty unless the caller gives one.
    index_.GraphCellDictPrepare(datasets_.rows(), datasets_.cells(), templateDocument, pump);
}

}  // namespace ovidat::reports
