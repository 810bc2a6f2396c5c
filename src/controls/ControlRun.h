#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/XmlDocument.h"
#include "controls/FormulaList.h"
#include "controls/ReferenceBranchCache.h"
#include "db/DbTimestamp.h"
#include "reports/GraphCellIndex.h"
#include "reports/GraphCellTable.h"
#include "reports/RowsTable.h"
#include "templates/TemplateDocument.h"

namespace ovidat::controls {

// What a control run reads of the report version besides its rows and cells.
struct ReportVersionInfo {
    std::int64_t ID_REF = -1;  // detailing position, -1 without one
    db::DbTimestamp DATE_RPTI;
    std::string CODE_ESN;
    std::int64_t ID_P = -1;
};

// One control run of a report version against its template: the automatic checks of
// reference-block totals, then the formulas of level 0 and of the active recommended
// levels, written into the protocol document. The verdict is true when neither an
// automatic check nor a formula of level 0 is violated.
class ControlRun {
public:
    using Clock = std::function<db::DbTimestamp()>;
    // Lets the user interface breathe; may raise UserAbort.
    using EventPump = std::function<void()>;

    // The index is prepared over rows and cells when it is not yet; everything given must
    // outlive the run.
    ControlRun(const templates::TemplateDocument& templateDocument, const reports::RowsTable& rows,
               const reports::GraphCellTable& cells, reports::GraphCellIndex& index, ReferenceBranchCache& branches,
               ReportVersionInfo report);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setEventPump(EventPump pump) { pump_ = std::move(pump); }
    // The formulas of the template when the caller has projected them already (by default
    // the run projects them itself).
    void setFormulas(std::shared_ptr<const FormulaDatasets> formulas) { formulas_ = std::move(formulas); }

    // Builds the protocol into the document and answers the verdict. Without levels only
    // level 0 is evaluated. Raises the errors of evaluation ("Не найдена позиция
    // справочника." and the like), which end the run.
    bool SaveProtocolToXML(common::XmlDocument& document, const std::optional<TControlLevelList>& activeLevels,
                           bool stepByStep);

    // The time of the local clock as a time stamp.
    static db::DbTimestamp localNow();

private:
    std::string protocolName() const;
    std::string infoEsn() const;

    const templates::TemplateDocument& templateDocument_;
    const reports::RowsTable& rows_;
    const reports::GraphCellTable& cells_;
    reports::GraphCellIndex& index_;
    ReferenceBranchCache& branches_;
    ReportVersionInfo report_;
    Clock clock_;
    EventPump pump_;
    std::shared_ptr<const FormulaDatasets> formulas_;
};

}  // namespace ovidat::controls
