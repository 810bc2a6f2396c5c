/*
 * Builds and drives the report editor's two-level tree of template parts and their tables. Build
 * fills parts_ from the template datasets and clears the focus. Every focus move goes through
 * FocusTable, which checks the FCanChangeTable veto, recomputes the begin/end flags, fires the
 * save and show events on the shared bus, then informs the view. NextTable and PriorTable skip
 * parts with no tables by way of after and before. Move events from other senders on the bus drive
 * the same steps.
 */
#include "workflow/editor/PartsAndTablesNavigator.h"

namespace ovidat::workflow {

namespace {

std::int32_t numberOf(std::int32_t value)
{
    // An empty number shows as 0 in the captions.
    return templates::isEmpty(value) ? 0 : value;
}

std::string unitName(const templates::TemplateDatasets& datasets, std::int64_t idUom)
{
    // An empty unit id, or one missing from uomById, gives an empty unit name.
    if (templates::isEmpty(idUom)) return {};
    const std::uint32_t index = datasets.uomById.first(idUom);
    return index == templates::IdIndex::kNone ? std::string() : std::string(datasets.uomList[index].NAME_UOM);
}

}  // namespace

std::string PartCaption(std::int32_t number, std::string_view name)
{
    return "Раздел " + std::to_string(number) + ": " + std::string(name);
}

std::string TableCaption(std::int32_t number, std::string_view name)
{
    return "Таблица " + std::to_string(number) + ": " + std::string(name);
}

PartsAndTablesNavigator::PartsAndTablesNavigator(platform::TEventSubscriber& bus) : bus_(bus)
{
    // Registered here and unregistered in the destructor, so the bus only calls a live navigator.
    bus_.RegisterEventHandler(platform::kEventMoveTable, this);
}

PartsAndTablesNavigator::~PartsAndTablesNavigator()
{
    bus_.UnRegisterEventHandler(platform::kEventMoveTable, this);
}

void PartsAndTablesNavigator::Build(const templates::TemplateDatasets& datasets)
{
    parts_.clear();
    focused_.reset();
    // Tables are matched to parts by ID_DPART, in dataset order. A table whose part is not listed
    // never appears.
    for (const auto& part : datasets.descriptionPart) {
        NavigatorPart node{{part.ID_DPART, numberOf(part.NUMBER_DPART), std::string(part.NAME_DPART)},
                           PartCaption(numberOf(part.NUMBER_DPART), part.NAME_DPART),
                           {}};
        for (const auto& table : datasets.descriptionTable) {
            if (table.ID_DPART != part.ID_DPART) continue;
            const std::int32_t number = numberOf(table.NUMBER_DTABLE);
            node.tables.push_back(
                {{table.ID_DTABLE, number, std::string(table.NAME_DTABLE), unitName(datasets, table.ID_UOM)},
                 TableCaption(number, table.NAME_DTABLE)});
        }
        parts_.push_back(std::move(node));
    }
    // The focus has just been reset, so this sets all four flags to true.
    updateFlags();
}

const NavigatorTable* PartsAndTablesNavigator::focusedTable() const
{
    // Indices stay valid until the next Build, which also clears the focus.
    return focused_ ? &parts_[focused_->part].tables[focused_->table] : nullptr;
}

bool PartsAndTablesNavigator::FocusTable(const NavigatorPosition& position)
{
    // A position out of range fails without consulting the veto.
    if (position.part >= parts_.size() || position.table >= parts_[position.part].tables.size()) return false;
    // Refocusing the same table succeeds without the veto and without any events.
    if (focused_ == position) return true;
    if (FCanChangeTable && !FCanChangeTable()) return false;
    // The focus and flags change before the events fire, so handlers see the new position.
    focused_ = position;
    updateFlags();
    platform::TUserEvent event;
    event.FirstParam = parts_[position.part].tables[position.table].properties.ID_DTABLE;
    event.Sender = this;
    // Save fires before show; both events carry the new table's ID_DTABLE.
    bus_.FireEvent(platform::kEventSaveTable, event);
    bus_.FireEvent(platform::kEventShowTable, event);
    if (focusChanged_) focusChanged_(position);
    return true;
}

bool PartsAndTablesNavigator::FocusTableById(std::int64_t idDTable)
{
    for (std::size_t part = 0; part < parts_.size(); ++part)
        for (std::size_t table = 0; table < parts_[part].tables.size(); ++table)
            if (parts_[part].tables[table].properties.ID_DTABLE == idDTable) return FocusTable({part, table});
    return false;
}

bool PartsAndTablesNavigator::FocusPart(std::size_t part)
{
    // Skips empty parts forward. With part 0 empty and part 1 holding tables, FocusPart(0) focuses
    // {1,0}. An out-of-range part gives false.
    for (std::size_t index = part; index < parts_.size(); ++index) {
        if (!parts_[index].tables.empty()) return FocusTable({index, 0});
    }
    return false;
}

bool PartsAndTablesNavigator::FocusFirstTable()
{
    return FocusPart(0);
}

std::optional<NavigatorPosition> PartsAndTablesNavigator::after(const NavigatorPosition& position) const
{
    // The position's part must exist. From the last table of part 0, with part 1 empty and part 2
    // not empty, the answer is {2,0}.
    if (position.table + 1 < parts_[position.part].tables.size())
        return NavigatorPosition{position.part, position.table + 1};
    for (std::size_t part = position.part + 1; part < parts_.size(); ++part) {
        if (!parts_[part].tables.empty()) return NavigatorPosition{part, 0};
    }
    return std::nullopt;
}

std::optional<NavigatorPosition> PartsAndTablesNavigator::before(const NavigatorPosition& position) const
{
    if (position.table > 0) return NavigatorPosition{position.part, position.table - 1};
    // The post-decrement makes the scan start at position.part - 1. From {2,0} with part 1 empty,
    // the answer is the last table of part 0.
    for (std::size_t part = position.part; part-- > 0;) {
        if (!parts_[part].tables.empty()) return NavigatorPosition{part, parts_[part].tables.size() - 1};
    }
    return std::nullopt;
}

bool PartsAndTablesNavigator::NextTable()
{
    // With no focus, NextTable focuses the first table, while PriorTable does nothing.
    if (!focused_) return FocusFirstTable();
    const auto next = after(*focused_);
    return next && FocusTable(*next);
}

bool PartsAndTablesNavigator::PriorTable()
{
    if (!focused_) return false;
    const auto prior = before(*focused_);
    return prior && FocusTable(*prior);
}

void PartsAndTablesNavigator::FireMove(std::int64_t keyCode)
{
    platform::TUserEvent event;
    event.FirstParam = keyCode;
    event.Sender = this;
    // The event goes out first, then the navigator moves itself.
    bus_.FireEvent(platform::kEventMoveTable, event);
    // The navigator ignores its own event, so it moves itself.
    if (keyCode == platform::kMovePreviousTable) PriorTable();
    if (keyCode == platform::kMoveNextTable) NextTable();
}

void PartsAndTablesNavigator::HandleUserEvent(int eventId, const platform::TUserEvent& event, bool&)
{
    // Its own move events are ignored, so FireMove moves the focus only once.
    if (eventId != platform::kEventMoveTable || event.Sender == this) return;
    if (event.FirstParam == platform::kMovePreviousTable) PriorTable();
    if (event.FirstParam == platform::kMoveNextTable) NextTable();
}

void PartsAndTablesNavigator::updateFlags()
{
    if (!focused_) {
        // With no focus, AtFirstTable and AtLastTable both answer true.
        beginOfPart_ = endOfPart_ = beginOfTable_ = endOfTable_ = true;
        return;
    }
    const NavigatorPosition at = *focused_;
    beginOfTable_ = at.table == 0;
    endOfTable_ = at.table + 1 == parts_[at.part].tables.size();
    // beginOfPart_ is true when no earlier part has tables.
    beginOfPart_ = !before({at.part, 0});
    // The focused part holds at least one table, so size() - 1 cannot wrap.
    const auto nextPart = after({at.part, parts_[at.part].tables.size() - 1});
    endOfPart_ = !nextPart;
}

}  // namespace ovidat::workflow
