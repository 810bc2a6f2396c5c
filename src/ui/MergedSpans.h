#pragma once

#include <functional>
#include <vector>

class QTableView;

namespace ovidat::ui {

// The merged cells of a grid (QTableView spans of equal neighbouring records in a column),
// kept per column so that a change of a few records touches only the groups around them
// instead of dropping and recomputing every span of the table.
class MergedSpans {
public:
    // Whether record `record` merges with record `record - 1` in a column.
    using MergeRule = std::function<bool(int record, int column)>;

    // The views share the same spans (the main grid and the frozen stub).
    MergedSpans(std::vector<QTableView*> views, MergeRule rule);

    // Drops every span and computes the listed columns afresh.
    void rebuild(int records, const std::vector<int>& columns);
    // Merges (or unmerges) one column of the current records.
    void setColumnMerged(int column, bool merged);
    // The records first..last may have changed: every merged column is checked there and
    // only the groups whose extent changed get new spans.
    void update(int first, int last);

    // The records are about to change all at once: nothing kept is trusted until the next rebuild.
    void forget();

    int records() const { return records_; }
    bool columnMerged(int column) const;

private:
    void clearColumn(int column);
    void fillColumn(int column);
    void updateColumn(int column, int first, int last);
    void setSpan(int record, int column, int length);
    // Groups of more than one record anchored in [from, to] of a column's flags.
    static std::vector<std::pair<int, int>> groupsIn(const std::vector<char>& joined, int from, int to);

    std::vector<QTableView*> views_;
    MergeRule rule_;
    int records_ = 0;
    // Per column: joined[r] tells that record r merges with r - 1; empty when the column does not merge.
    std::vector<std::vector<char>> joined_;
};

}  // namespace ovidat::ui
