/*
 * Builds the check callable a report's state change runs, capturing the store by reference, so the
 * store must outlive the callable. Each call loads the stored template of the report, loads its
 * references and checks the detailing position. It then loads the stored version's datasets,
 * checks their reference rows against the template, and returns the mandatory control's result. A
 * missing template or a failing reference load stops the chain with an Error.
 */
#include "workflow/editor/ReportChecksFactory.h"

#include "access/AccessContext.h"
#include "common/Errors.h"
#include "controls/MandatoryControl.h"
#include "workflow/editor/ReportEditorSession.h"
#include "templates/TemplateReferences.h"

namespace ovidat::workflow {

ReportChecks MakeReportChecks(reports::ReportStore& store)
{
    return [&store](const reports::ReportVersionRow& report, const std::string& reportXml) {
        const auto templateDocument = LoadStoredTemplate(store, report.ID_FT);
        // Without a stored template no later check can run, so the chain stops here.
        if (!templateDocument) throw Error("Макет отчета не загружен.");
        templates::TemplateReferences references;
        // Errors from loading the references are rethrown as Error with the same text.
        references.LoadTemplateReferences(templateDocument.get(),
                                          [](const std::exception& error) { throw Error(error.what()); });
        references.CheckDetailingPosition(true, report.ID_REF);
        StoredReportVersion version(store, report, reportXml, *templateDocument);
        reports::ReportDatasets datasets;
        version.LoadReportDataSets(datasets);
        templates::CheckReportReferencePositions(true, *templateDocument, reports::RowsTableSource(datasets.rows()));
        // A fresh branch cache per call, so no cached branches carry over between reports.
        controls::ReferenceBranchCache branches;
        return controls::CheckMandatoryControl(false, version, *templateDocument, branches, store.context().ui);
    };
}

}  // namespace ovidat::workflow
