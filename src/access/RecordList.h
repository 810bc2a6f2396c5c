#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ovidat::access {

// The rows of a list query as a window shows them: open or closed, with the
// focused row. Re-reading keeps nothing of the old rows.
template <class Row>
class RecordList {
public:
    bool active() const { return active_; }
    bool empty() const { return rows_.empty(); }
    const std::vector<Row>& rows() const { return rows_; }
    // Index of the focused row, -1 when the list is empty or closed.
    int focusedIndex() const { return focused_; }
    const Row* focused() const { return focused_ >= 0 ? rows_.data() + focused_ : nullptr; }
    // The focused row; raises std::out_of_range when there is none.
    const Row& current() const
    {
        if (focused_ < 0) throw std::out_of_range("no focused row");
        return rows_.at(static_cast<std::size_t>(focused_));
    }

    void open(std::vector<Row> rows)
    {
        rows_ = std::move(rows);
        active_ = true;
        focused_ = rows_.empty() ? -1 : 0;
    }
    void close()
    {
        rows_.clear();
        active_ = false;
        focused_ = -1;
    }
    // Focuses the first row that matches; false (focus unchanged) when none does.
    bool locate(const std::function<bool(const Row&)>& matches)
    {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!matches(rows_[i])) continue;
            focused_ = static_cast<int>(i);
            return true;
        }
        return false;
    }
    void focus(int index)
    {
        if (index >= 0 && static_cast<std::size_t>(index) < rows_.size()) focused_ = index;
    }

private:
    std::vector<Row> rows_;
    bool active_ = false;
    int focused_ = -1;
};

}  // namespace ovidat::access
