#include "workflow/editor/LiveControlLink.h"

#include "common/Decimal.h"
#include "common/Errors.h"

namespace ovidat::workflow {

LiveControlLink::LiveControlLink(reports::TInputTable& table, ReportEditorSession& session)
    : table_(table), session_(session)
{
    table_.FOnCellPosted = [this](int record, int column) { CellPosted(record, column); };
}

LiveControlLink::~LiveControlLink()
{
    table_.FOnCellPosted = nullptr;
}

void LiveControlLink::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    control_.reset();
    error_.clear();
    pending_ = enabled;
    Changed();
}

void LiveControlLink::SetActiveLevels(std::optional<controls::TControlLevelList> levels)
{
    if (levels == levels_) return;
    levels_ = std::move(levels);
    if (!enabled_) return;
    control_.reset();
    pending_ = true;
    Changed();
}

bool LiveControlLink::NeedsRefresh() const
{
    if (!enabled_) return false;
    // Records without report rows matter once they get values (pending); rows added,
    // changed or removed in the datasets (a save, a deletion, a position) make it stale.
    if (pending_) return true;
    return control_ != nullptr && control_->Stale();
}

void LiveControlLink::Refresh()
{
    if (!NeedsRefresh()) return;
    // The rows and values of the table shown go into the datasets the control reads.
    if (!table_.ReadOnly()) table_.SaveCurrentTable(false);
    Build();
    Changed();
}

void LiveControlLink::Build()
{
    pending_ = false;
    control_.reset();
    error_.clear();
    try {
        auto& datasets = session_.data().datasets();
        control_ = std::make_unique<controls::LiveControl>(session_.sharedTemplate(), datasets.rows(),
                                                           datasets.cells(), session_.detailingPosition(), levels_);
    } catch (const std::exception& error) {
        // A report the control run would refuse (a position gone from its list): no marks.
        control_.reset();
        error_ = error.what();
    }
}

void LiveControlLink::CellPosted(int record, int column)
{
    if (!enabled_) return;
    if (control_ == nullptr || pending_ || control_->Stale()) {
        pending_ = true;  // the window refreshes once the table's operation is over
        return;
    }
    const reports::TInputRecord& r = table_.Record(record);
    const auto& graphs = table_.FGraphPrographList();
    const auto g = static_cast<std::size_t>(column - reports::kFirstValueField);
    if (r.IdRow == -1 || g >= graphs.size()) {
        pending_ = true;  // a row that is not in the datasets yet
        return;
    }
    const std::string& text = r.Values[g];
    common::Decimal value;
    try {
        value = common::Decimal::fromText(text.empty() ? "0" : text);
    } catch (const std::exception&) {
        return;  // a text that is no number never reaches the report either
    }
    if (control_->SetCellValue(r.IdRow, graphs[g].IdDGP, table_.CellUnit(record, column), value)) Changed();
}

void LiveControlLink::Changed()
{
    ++revision_;
    if (FOnChanged) FOnChanged();
}

std::vector<const controls::LiveFailure*> LiveControlLink::FailuresAtCell(int record, int column) const
{
    if (control_ == nullptr || record < 0 || record >= table_.RecordCount() || column < reports::kFirstValueField)
        return {};
    const reports::TInputRecord& r = table_.Record(record);
    const auto& graphs = table_.FGraphPrographList();
    const auto g = static_cast<std::size_t>(column - reports::kFirstValueField);
    if (g >= graphs.size() || r.isBlockHeader()) return {};
    const std::int64_t idRef = r.isReferenceRow() ? r.IdRef : -1;
    if (r.IdRow == -1 && idRef == -1) return {};
    return control_->FailuresAt(r.IdDRow, r.IdRow, idRef, graphs[g].IdDGP);
}

}  // namespace ovidat::workflow
