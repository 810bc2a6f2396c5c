#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/FormulaList.h"
#include "controls/LiveControl.h"
#include "reports/input/InputTable.h"
#include "workflow/editor/ReportEditorSession.h"

namespace ovidat::workflow {

// The report editor's control while typing: a LiveControl over the report being edited,
// fed with every value the input table posts. When the report's rows change (a block row
// deleted, a position chosen, a table saved with new rows) or a value lands in a record
// that has no report row yet, the table shown is written into the report datasets and the
// control is built again; the window asks for that with NeedsRefresh() / Refresh() outside
// the table's own operations.
class LiveControlLink {
public:
    LiveControlLink(reports::TInputTable& table, ReportEditorSession& session);
    ~LiveControlLink();
    LiveControlLink(const LiveControlLink&) = delete;
    LiveControlLink& operator=(const LiveControlLink&) = delete;

    // The option "Контроль при вводе": off drops the control and its failures.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    // The levels checked besides 0 (the recommended formulas of the control run).
    void SetActiveLevels(std::optional<controls::TControlLevelList> levels);

    // The control must be built again before it answers.
    bool NeedsRefresh() const;
    // Writes the table shown into the datasets and builds the control again when needed.
    void Refresh();

    // nullptr while off, not built, or when building failed (Error() says why).
    const controls::LiveControl* Control() const { return control_.get(); }
    const std::string& Error() const { return error_; }
    // Grows with every change of the failures (values, rebuilds, switching off).
    std::uint64_t Revision() const { return revision_; }
    // Called after every change of Revision().
    std::function<void()> FOnChanged;

    // The failures whose check read a cell of the input table (record, value column).
    std::vector<const controls::LiveFailure*> FailuresAtCell(int record, int column) const;

private:
    void CellPosted(int record, int column);
    void Build();
    void Changed();

    reports::TInputTable& table_;
    ReportEditorSession& session_;
    std::unique_ptr<controls::LiveControl> control_;
    std::optional<controls::TControlLevelList> levels_;
    std::string error_;
    bool enabled_ = false;
    bool pending_ = false;  // rows changed under the table: build before answering
    std::uint64_t revision_ = 0;
};

}  // namespace ovidat::workflow
