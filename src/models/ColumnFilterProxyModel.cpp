/*
 * Keeps one trimmed filter text per column and tests leaf rows against all of them. Groups are
 * left to QSortFilterProxyModel's recursive filtering, which keeps a parent whenever one of its
 * descendants is accepted. Every change that alters the filter set re-runs row filtering at once.
 */
#include "models/ColumnFilterProxyModel.h"

namespace ovidat::models {

ColumnFilterProxyModel::ColumnFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Recursive filtering is what lets filterAcceptsRow reject every group and still show the
    // groups that hold matching rows.
    setRecursiveFilteringEnabled(true);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void ColumnFilterProxyModel::setColumnFilter(int column, const QString& text)
{
    const QString trimmed = text.trimmed();
    const auto found = filters_.find(column);
    // Returns without re-filtering when the call changes nothing: clearing a column that has no
    // filter, or setting the same trimmed text again.
    if (trimmed.isEmpty() ? found == filters_.end() : found != filters_.end() && found->second == trimmed) return;
    if (trimmed.isEmpty()) {
        filters_.erase(column);
    } else {
        filters_[column] = trimmed;
    }
    invalidateRowsFilter();
}

QString ColumnFilterProxyModel::columnFilter(int column) const
{
    const auto found = filters_.find(column);
    return found == filters_.end() ? QString() : found->second;
}

void ColumnFilterProxyModel::clearFilters()
{
    if (filters_.empty()) return;
    filters_.clear();
    invalidateRowsFilter();
}

bool ColumnFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // With no filters, every row is accepted directly, groups included.
    if (filters_.empty()) return true;
    const auto* source = sourceModel();
    const QModelIndex first = source->index(sourceRow, 0, sourceParent);
    // A group stays only through its children (recursive filtering asks them).
    if (source->hasChildren(first)) return false;
    for (const auto& [column, text] : filters_) {
        const QString value = source->index(sourceRow, column, sourceParent).data().toString();
        // One failing column rejects the row, so the column filters combine as AND.
        if (!value.contains(text, Qt::CaseInsensitive)) return false;
    }
    return true;
}

}  // namespace ovidat::models
