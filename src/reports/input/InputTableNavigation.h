#pragma once

#include <cstdint>

// Keyboard and focus movement of the data input table, independent of the widget
// that draws it. The widget describes its grid through INavigationGrid (rows in
// display order, visible columns in visual order) and asks where a key leads.
namespace ovidat::reports {

// A cell of the grid; -1/-1 means "none".
struct GridCell {
    int row = -1;
    int column = -1;

    bool valid() const { return row >= 0 && column >= 0; }
    bool operator==(const GridCell&) const = default;
};

class INavigationGrid {
public:
    virtual ~INavigationGrid() = default;

    virtual int rowCount() const = 0;
    // Visible columns, counted in their visual order.
    virtual int columnCount() const = 0;
    virtual bool isRowNumberColumn(int column) const = 0;
    virtual bool isEditable(int row, int column) const = 0;
    // The record's reference position or unit no longer exists in the template.
    virtual bool isInvalidRecord(int row) const = 0;
    // The records of one reference position split by units: first and last row of
    // the run that contains the row (row/row for every other record).
    virtual int positionFirstRow(int row) const = 0;
    virtual int positionLastRow(int row) const = 0;
    // The row shows the same merged cell as the row above it in this column.
    virtual bool mergesWithPrevious(int row, int column) const = 0;
};

enum class NavigationKey {
    Tab,
    BackTab,  // Shift+Tab
    Enter,
    ShiftEnter,
    Up,
    Down,
    CtrlPageUp,
    CtrlPageDown,
    Home,
    End,
    Left,
    Right,
    CtrlDelete,
    Insert,
    Escape,
};

// What the widget knows at the moment of the key.
struct NavigationState {
    GridCell current;
    bool editorOpen = false;
    bool editorModified = false;
    bool readOnly = false;
    // Answers of the navigator of the report editor (both false without one).
    bool atFirstTable = false;
    bool atLastTable = false;
};

enum class NavigationAction {
    NotHandled,    // the key is left to the widget or the open editor
    Consume,       // the key is swallowed, nothing changes
    MoveTo,        // focus NavigationResult::target
    LeaveTable,    // fire the table move event with NavigationResult::moveKey
    DeleteRow,     // delete the focused row, asking first
    CancelEditor,  // close the editor without posting its value
};

struct NavigationResult {
    NavigationAction action = NavigationAction::NotHandled;
    GridCell target;
    std::int64_t moveKey = 0;  // 33 previous table, 34 next table
    // Post the open editor's value before moving. Posting may add, remove or (in the
    // row-number column) reorder records, so the widget asks for the move again from
    // where the focus is after the post.
    bool postEditor = false;

    bool operator==(const NavigationResult&) const = default;
};

class InputTableNavigation {
public:
    explicit InputTableNavigation(const INavigationGrid& grid) : grid_(grid) {}

    NavigationResult handleKey(NavigationKey key, const NavigationState& state) const;

    // The focus of a freshly built table: the first stop, starting at the first row
    // and column and moving as with Tab.
    GridCell firstEditableCell() const;
    // The focus after coming back from the next table: the last row's last column,
    // or the nearest stop before it.
    GridCell lastEditableCell() const;

    // Tab order: reading order, except that inside a reference position split by
    // units a column is walked down through the position's records first.
    GridCell nextStop(GridCell from) const;
    GridCell previousStop(GridCell from) const;

    // The run of neighbouring rows that show one merged cell in the column.
    int mergedFirstRow(int row, int column) const;
    int mergedLastRow(int row, int column) const;

private:
    bool isStop(GridCell cell) const;
    GridCell stepForward(GridCell cell) const;
    GridCell stepBackward(GridCell cell) const;
    NavigationResult tabForward(const NavigationState& state) const;
    NavigationResult tabBackward(const NavigationState& state) const;
    NavigationResult vertical(NavigationKey key, const NavigationState& state) const;
    NavigationResult horizontal(NavigationKey key, const NavigationState& state) const;
    GridCell focusOf(int row, int column) const;

    const INavigationGrid& grid_;
};

// Fires the table move event (previous or next table) on the application's bus.
void FireLeaveTable(std::int64_t moveKey, const void* sender);

}  // namespace ovidat::reports
