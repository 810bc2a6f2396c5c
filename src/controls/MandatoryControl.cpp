/*
 * Runs the mandatory control over one report version and records its verdict in that version's
 * status, and supplies an in-memory version that rebuilds its datasets from report text.
 * CheckMandatoryControl drives everything through IReportVersionAccess: it reads the status, loads
 * the datasets, runs ControlRun, writes the status and shows the outcome. ReportDocumentVersion
 * loads by parsing its text against the template's datasets and then calls AddMissingFixedRows.
 * AddMissingFixedRows gives each added row an identifier above every ID_ROWRPT already present.
 */
#include "controls/MandatoryControl.h"

#include <algorithm>

#include "platform/UserInteraction.h"
#include "reports/ReportDocument.h"

namespace ovidat::controls {

bool CheckMandatoryControl(bool ignoreStatus, IReportVersionAccess& version,
                           const templates::TemplateDocument& templateDocument, ReferenceBranchCache& branches,
                           platform::IUserInteraction& ui)
{
    // A version already at kStatusChecked passes without loading any data; ignoreStatus forces a
    // full run even then.
    if (!ignoreStatus && version.ReadStatus() == kStatusChecked) return true;
    reports::ReportDatasets datasets;
    version.LoadReportDataSets(datasets);
    bool verdict = false;
    {
        reports::GraphCellIndex index;
        ControlRun run(templateDocument, datasets.rows(), datasets.cells(), index, branches, version.VersionInfo());
        common::XmlDocument scratch;
        // The protocol goes into a throwaway document; only the boolean verdict is kept.
        verdict = run.SaveProtocolToXML(scratch, std::nullopt, true);
        try {
            // Both outcomes are written, so a forced run that fails turns a checked version back
            // to needs-check.
            version.WriteStatus(verdict ? kStatusChecked : kStatusNeedsCheck);
        } catch (const Error& error) {
            // A version that holds the transaction gets the error back; otherwise the error is
            // shown and the verdict is still returned.
            if (version.PassWriteErrorsOn()) throw;
            platform::showError(ui, error.what());
        }
    }  // the index goes with the rows
    // Shown after the status write, whether or not that write succeeded.
    if (!verdict) platform::showError(ui, kMandatoryControlFailed);
    return verdict;
}

ReportDocumentVersion::ReportDocumentVersion(std::string reportText,
                                             const templates::TemplateDocument& templateDocument,
                                             ReportVersionInfo info, int status)
    : reportText_(std::move(reportText)), templateDocument_(templateDocument), info_(std::move(info)), status_(status)
{
}

void ReportDocumentVersion::LoadReportDataSets(reports::ReportDatasets& datasets)
{
    // Emptied first, so reused datasets hold only this version's rows.
    datasets.clear();
    reports::ReportDocument document = reports::ReportDocument::parse(reportText_);
    datasets.LoadReportDataSetsFromXML(document, *templateDocument_.datasets());
    AddMissingFixedRows(datasets, *templateDocument_.datasets());
}

void AddMissingFixedRows(reports::ReportDatasets& datasets, const templates::TemplateDatasets& templateData)
{
    std::int64_t last = 0;
    const reports::RowsTable& rows = datasets.rows();
    // The highest existing row identifier; with no rows it stays 0.
    for (reports::RowsTable::Position p = 0; p < rows.size(); ++p) last = std::max(last, rows[p].ID_ROWRPT);
    // Each call of the generator hands out the next identifier. For example, with rows 5 and 9
    // present, two missing fixed rows get 10 and 11.
    datasets.LoadMissingFixedRows(templateData, [&last] { return ++last; });
}

}  // namespace ovidat::controls
