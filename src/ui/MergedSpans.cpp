/*
 * Keeps the merged spans of grid columns as per-column joint flags and mirrors them onto every
 * view given. rebuild clears all spans and fills the listed columns, and setColumnMerged adds or
 * removes a single column. update re-evaluates the rule only around the changed records and resets
 * the spans of the groups touching them. forget sets records_ to -1, and then setColumnMerged and
 * update do nothing until the next rebuild.
 */
#include "ui/MergedSpans.h"

#include <QTableView>
#include <algorithm>

namespace ovidat::ui {

MergedSpans::MergedSpans(std::vector<QTableView*> views, MergeRule rule)
    : views_(std::move(views)), rule_(std::move(rule))
{
}

void MergedSpans::rebuild(int records, const std::vector<int>& columns)
{
    for (QTableView* view : views_) view->clearSpans();
    // A negative record count is treated as zero.
    records_ = std::max(0, records);
    joined_.clear();
    for (int column : columns) {
        if (column < 0) continue;
        // joined_ grows to cover the highest column listed. Columns in between stay empty, which
        // means not merged.
        if (static_cast<std::size_t>(column) >= joined_.size()) joined_.resize(static_cast<std::size_t>(column) + 1);
        fillColumn(column);
    }
}

void MergedSpans::forget()
{
    records_ = -1;
    joined_.clear();
}

bool MergedSpans::columnMerged(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < joined_.size() &&
           !joined_[static_cast<std::size_t>(column)].empty();
}

void MergedSpans::setColumnMerged(int column, bool merged)
{
    // Nothing happens for a negative column, before a rebuild or after forget, or when the column
    // is already in the requested state.
    if (column < 0 || records_ < 0 || merged == columnMerged(column)) return;
    if (!merged) {
        clearColumn(column);
        return;
    }
    if (static_cast<std::size_t>(column) >= joined_.size()) joined_.resize(static_cast<std::size_t>(column) + 1);
    fillColumn(column);
}

void MergedSpans::update(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, records_ - 1);
    if (first > last) return;
    for (std::size_t column = 0; column < joined_.size(); ++column)
        if (!joined_[column].empty()) updateColumn(static_cast<int>(column), first, last);
}

std::vector<std::pair<int, int>> MergedSpans::groupsIn(const std::vector<char>& joined, int from, int to)
{
    std::vector<std::pair<int, int>> groups;
    const int size = static_cast<int>(joined.size());
    // A group starts at `start` and runs while the next flag is set. Only starts in [from, to]
    // count, but a group may reach past `to`. For example, flags 0,1,1,0,1 give the groups (0,3)
    // and (3,2).
    for (int start = from; start <= to && start < size;) {
        int end = start + 1;
        while (end < size && joined[static_cast<std::size_t>(end)] != 0) ++end;
        if (end - start > 1) groups.emplace_back(start, end - start);
        start = end;
    }
    return groups;
}

void MergedSpans::setSpan(int record, int column, int length)
{
    for (QTableView* view : views_) view->setSpan(record, column, length, 1);
}

void MergedSpans::clearColumn(int column)
{
    std::vector<char>& joined = joined_[static_cast<std::size_t>(column)];
    // Resetting each group's anchor to a span of 1 removes the span from every view before the
    // flags are dropped.
    for (const auto& [start, length] : groupsIn(joined, 0, records_ - 1)) setSpan(start, column, 1);
    joined.clear();
}

void MergedSpans::fillColumn(int column)
{
    std::vector<char>& joined = joined_[static_cast<std::size_t>(column)];
    // One flag at least, so that a column of fewer than two records still counts as merged.
    joined.assign(static_cast<std::size_t>(std::max(records_, 1)), 0);
    // Flag 0 stays 0 because the first record has no record before it to merge with.
    for (int record = 1; record < records_; ++record)
        joined[static_cast<std::size_t>(record)] = rule_(record, column) ? 1 : 0;
    for (const auto& [start, length] : groupsIn(joined, 0, records_ - 1)) setSpan(start, column, length);
}

void MergedSpans::updateColumn(int column, int first, int last)
{
    std::vector<char>& joined = joined_[static_cast<std::size_t>(column)];
    // Record `first` may now merge with the one before it, record `last + 1` with `last`.
    const int from = std::max(first, 1);
    const int to = std::min(last + 1, records_ - 1);
    std::vector<int> changed;
    for (int record = from; record <= to; ++record) {
        const char now = rule_(record, column) ? 1 : 0;
        if (now != joined[static_cast<std::size_t>(record)]) changed.push_back(record);
    }
    if (changed.empty()) return;
    // The groups around the changed joints, before and after: their outer joints did not change.
    int low = std::max(changed.front() - 1, 0);
    while (low > 0 && joined[static_cast<std::size_t>(low)] != 0) --low;
    int high = std::min(changed.back(), records_ - 1);
    while (high + 1 < records_ && joined[static_cast<std::size_t>(high) + 1] != 0) ++high;
    for (const auto& [start, length] : groupsIn(joined, low, high)) setSpan(start, column, 1);
    // XOR flips each changed flag: a changed flag was the other of 0 and 1.
    for (int record : changed) joined[static_cast<std::size_t>(record)] ^= 1;
    for (const auto& [start, length] : groupsIn(joined, low, high)) setSpan(start, column, length);
}

}  // namespace ovidat::ui
