/*
 * Keeps an in-memory copy of the FORM_TEMPLATE list and the current template, identified by ID_FT
 * rather than by position. RefreshLocalFTList reads every row through readItem and swaps the new
 * list in whole. locate and find search that copy, and LoadedFTByID reads the status that the
 * query derives from whether XML is NULL.
 */
#include "reports/TemplateList.h"

#include <algorithm>

#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::reports {

const char* const TemplateList::kListSql =
    "SELECT FT.ID_FT, FT.INDEX_FT, FT.NAME_FT, FT.PERIOD_NAME, FT.ID_REFLST, FT.FT_VERSION, FT.FORMULA_VERSION, "
    "FT.INDEX_TEMPLATE, CASE WHEN FT.XML IS NULL THEN 1 ELSE 2 END FT_STATUS "
    "FROM FORM_TEMPLATE FT WHERE FT.ID_FT > 0";

namespace {

TemplateListItem readItem(const db::ResultSet& rows)
{
    TemplateListItem item;
    item.ID_FT = rows.int64(0u);
    item.INDEX_FT = rows.text(1u);
    item.NAME_FT = rows.text(2u);
    item.PERIOD_NAME = rows.text(3u);
    // A NULL list reference reads as -1, the same value as an item that was never filled.
    item.ID_REFLST = rows.isNull(4u) ? -1 : rows.int64(4u);
    item.FT_VERSION = static_cast<int>(rows.int64(5u));
    item.FORMULA_VERSION = static_cast<int>(rows.int64(6u));
    item.INDEX_TEMPLATE = rows.text(7u);
    // FT_STATUS is 1 or 2 from the CASE in kListSql; anything other than 2 counts as Listed.
    item.status = rows.int64(8u) == 2 ? TemplateStatus::Loaded : TemplateStatus::Listed;
    return item;
}

}  // namespace

void TemplateList::RefreshLocalFTList(db::Transaction& read, bool restorePosition)
{
    // Captured before the list is replaced, because locate checks ids against the new list.
    const std::int64_t previous = currentId_;
    std::vector<TemplateListItem> items;
    db::Statement statement(read, kListSql);
    auto rows = statement.open();
    while (rows.next()) items.push_back(readItem(rows));
    // Assigned only after every row is read, so an exception while reading leaves the old list and
    // current id in place.
    items_ = std::move(items);
    currentId_ = -1;
    // If current was 7 and 7 is still listed, it stays 7. If 7 is gone, the first item becomes
    // current. On an empty result it stays -1.
    if (restorePosition && locate(previous)) return;
    if (!items_.empty()) currentId_ = items_.front().ID_FT;
}

void TemplateList::clear()
{
    items_.clear();
    currentId_ = -1;
}

const TemplateListItem* TemplateList::find(std::int64_t idFT) const
{
    const auto found =
        std::find_if(items_.begin(), items_.end(), [idFT](const TemplateListItem& item) { return item.ID_FT == idFT; });
    return found == items_.end() ? nullptr : &*found;
}

bool TemplateList::locate(std::int64_t idFT)
{
    // Ids of zero or below never become current, even though -1 is the empty marker.
    if (idFT <= 0 || find(idFT) == nullptr) return false;
    currentId_ = idFT;
    return true;
}

bool TemplateList::LoadedFTByID(std::int64_t idFT) const
{
    const auto* item = find(idFT);
    return item != nullptr && item->status == TemplateStatus::Loaded;
}

}  // namespace ovidat::reports
