/*
 * Wraps the coordination queries for the results and history windows. A returned nullopt means
 * nothing is to be shown, while an empty vector means the query ran and found no coordinators. The
 * current-report variant returns nullopt when no report is current or the view right is refused.
 * Both variants return nullopt when the query throws.
 */
#include "workflow/CoordinationView.h"

#include "access/AccessRights.h"

namespace ovidat::workflow {

std::optional<std::vector<CoordinationResult>> CoordinationResultsOfCurrentReport(reports::ReportStore& store,
                                                                                  Coordination& coordination)
{
    const reports::ReportVersionRow* current = store.currentReport();
    if (!current) return std::nullopt;
    if (!store.rights().IsAccessExist(access::kFuncViewReport, current->CODE_ESN, true, -1, store.currentTemplateId()))
        return std::nullopt;
    return CoordinationResultsOfVersion(store, coordination, *current);
}

std::optional<std::vector<CoordinationResult>> CoordinationResultsOfVersion(reports::ReportStore& store,
                                                                            Coordination& coordination,
                                                                            const reports::ReportVersionRow& version)
{
    try {
        return coordination.QueryCoordinatingResult(version.CODE_ESN, version.ID_FT, version.DATE_RPTI,
                                                    version.ID_RPTI);
    } catch (...) {
        // Every exception from the query is shown through the context rather than passed on.
        store.context().showCurrentError();
        return std::nullopt;
    }
}

}  // namespace ovidat::workflow
