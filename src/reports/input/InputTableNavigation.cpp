/*
 * Turns grid key presses into NavigationResult decisions, reading the grid only through `grid_`
 * and the state passed in. Tab and Enter walk the stop cells downward through the rows of a
 * position group and then across the columns. Arrow and page keys instead scan for editable cells
 * in one row or column. The caller carries out each result: move, consume, leave the table, delete
 * a row or cancel the editor. FireLeaveTable broadcasts the move between tables.
 */
#include "reports/input/InputTableNavigation.h"

#include "platform/EventSubscriber.h"

namespace ovidat::reports {

namespace {

NavigationResult moveTo(GridCell target, bool postEditor)
{
    NavigationResult result;
    // An invalid target becomes Consume, with an empty cell and no posting.
    result.action = target.valid() ? NavigationAction::MoveTo : NavigationAction::Consume;
    result.target = target.valid() ? target : GridCell{};
    result.postEditor = postEditor && target.valid();
    return result;
}

NavigationResult withAction(NavigationAction action)
{
    NavigationResult result;
    result.action = action;
    return result;
}

}  // namespace

bool InputTableNavigation::isStop(GridCell cell) const
{
    // Row-number cells and cells merged into the row above are never stops; editable cells are,
    // and so is every cell of an invalid record.
    if (grid_.isRowNumberColumn(cell.column) || grid_.mergesWithPrevious(cell.row, cell.column)) return false;
    return grid_.isEditable(cell.row, cell.column) || grid_.isInvalidRecord(cell.row);
}

GridCell InputTableNavigation::stepForward(GridCell cell) const
{
    const int first = grid_.positionFirstRow(cell.row);
    const int last = grid_.positionLastRow(cell.row);
    // Example: in a group spanning rows 3..5, (4,2) steps to (5,2), then to (3,3); after the last
    // column it goes to (6,0), and past the last row the cell is invalid.
    if (cell.row < last) return {cell.row + 1, cell.column};
    if (cell.column + 1 < grid_.columnCount()) return {first, cell.column + 1};
    if (last + 1 < grid_.rowCount()) return {last + 1, 0};
    return {};
}

GridCell InputTableNavigation::stepBackward(GridCell cell) const
{
    const int first = grid_.positionFirstRow(cell.row);
    const int last = grid_.positionLastRow(cell.row);
    // This is the mirror of stepForward: up inside the group, then to the bottom of the previous
    // column, then to the last column of the group above.
    if (cell.row > first) return {cell.row - 1, cell.column};
    if (cell.column > 0) return {last, cell.column - 1};
    if (first > 0) return {first - 1, grid_.columnCount() - 1};
    return {};
}

GridCell InputTableNavigation::nextStop(GridCell from) const
{
    GridCell cell = stepForward(from);
    while (cell.valid() && !isStop(cell)) cell = stepForward(cell);
    return cell;
}

GridCell InputTableNavigation::previousStop(GridCell from) const
{
    GridCell cell = stepBackward(from);
    while (cell.valid() && !isStop(cell)) cell = stepBackward(cell);
    return cell;
}

GridCell InputTableNavigation::firstEditableCell() const
{
    // An empty grid has no stop.
    if (grid_.rowCount() <= 0 || grid_.columnCount() <= 0) return {};
    const GridCell start{0, 0};
    return isStop(start) ? start : nextStop(start);
}

GridCell InputTableNavigation::lastEditableCell() const
{
    if (grid_.rowCount() <= 0 || grid_.columnCount() <= 0) return {};
    const GridCell start{grid_.rowCount() - 1, grid_.columnCount() - 1};
    return isStop(start) ? start : previousStop(start);
}

int InputTableNavigation::mergedFirstRow(int row, int column) const
{
    while (row > 0 && grid_.mergesWithPrevious(row, column)) --row;
    return row;
}

int InputTableNavigation::mergedLastRow(int row, int column) const
{
    while (row + 1 < grid_.rowCount() && grid_.mergesWithPrevious(row + 1, column)) ++row;
    return row;
}

GridCell InputTableNavigation::focusOf(int row, int column) const
{
    // Focus always lands on the top cell of a merged span.
    return {mergedFirstRow(row, column), column};
}

NavigationResult InputTableNavigation::tabForward(const NavigationState& state) const
{
    // With no current cell, Tab lands on the first stop and posts nothing.
    if (!state.current.valid()) return moveTo(firstEditableCell(), false);
    // Also in the row-number column: the typed number moves the row (renumbering), and the
    // widget asks the move again from the row at its new place.
    const bool post = state.editorOpen;
    const GridCell next = nextStop(state.current);
    if (next.valid()) return moveTo(next, post);
    // In the last table the key is swallowed but the typed value is still posted; otherwise the
    // widget is told to leave for the next table.
    if (state.atLastTable) {
        // Nowhere to go, but the typed value is still posted.
        NavigationResult stay = withAction(NavigationAction::Consume);
        stay.postEditor = post;
        return stay;
    }
    NavigationResult result = withAction(NavigationAction::LeaveTable);
    result.moveKey = platform::kMoveNextTable;
    result.postEditor = post;
    return result;
}

NavigationResult InputTableNavigation::tabBackward(const NavigationState& state) const
{
    // With no current cell, Shift+Tab lands on the last stop.
    if (!state.current.valid()) return moveTo(lastEditableCell(), false);
    // Also in the row-number column: the typed number moves the row (renumbering), and the
    // widget asks the move again from the row at its new place.
    const bool post = state.editorOpen;
    const GridCell previous = previousStop(state.current);
    if (previous.valid()) return moveTo(previous, post);
    if (state.atFirstTable) {
        NavigationResult stay = withAction(NavigationAction::Consume);
        stay.postEditor = post;
        return stay;
    }
    NavigationResult result = withAction(NavigationAction::LeaveTable);
    result.moveKey = platform::kMovePreviousTable;
    result.postEditor = post;
    return result;
}

NavigationResult InputTableNavigation::vertical(NavigationKey key, const NavigationState& state) const
{
    const int column = state.current.column;
    const int rows = grid_.rowCount();
    const bool upwards = key == NavigationKey::Up || key == NavigationKey::CtrlPageDown;
    const int step = upwards ? -1 : 1;
    // The start row is rows-1 unless a key sets it: CtrlPageDown scans upward from the last row to
    // the last editable row, and CtrlPageUp scans down from row 0.
    int row = rows - 1;
    // Up starts above the current merged span and Down below it, so the rest of a merged cell is
    // skipped.
    if (key == NavigationKey::Up) row = mergedFirstRow(state.current.row, column) - 1;
    if (key == NavigationKey::Down) row = mergedLastRow(state.current.row, column) + 1;
    if (key == NavigationKey::CtrlPageUp) row = 0;
    for (; row >= 0 && row < rows; row += step) {
        // Only editable cells count here; unlike Tab, an invalid record's cells are not targets.
        if (grid_.isEditable(row, column)) return moveTo(focusOf(row, column), state.editorOpen);
    }
    return withAction(NavigationAction::Consume);
}

NavigationResult InputTableNavigation::horizontal(NavigationKey key, const NavigationState& state) const
{
    // While the editor is open, horizontal keys stay with the editor.
    if (state.editorOpen) return withAction(NavigationAction::NotHandled);
    const int row = state.current.row;
    const int columns = grid_.columnCount();
    const bool backwards = key == NavigationKey::End || key == NavigationKey::Left;
    const int step = backwards ? -1 : 1;
    // Right starts at the next column; Home scans forward from column 0, End backward from the
    // last column, and Left backward from the previous one. Any other key that reaches here
    // behaves as Right.
    int column = state.current.column + 1;
    if (key == NavigationKey::Home) column = 0;
    if (key == NavigationKey::End) column = columns - 1;
    if (key == NavigationKey::Left) column = state.current.column - 1;
    for (; column >= 0 && column < columns; column += step) {
        if (grid_.isEditable(row, column)) return moveTo(focusOf(row, column), false);
    }
    return withAction(NavigationAction::Consume);
}

NavigationResult InputTableNavigation::handleKey(NavigationKey key, const NavigationState& state) const
{
    switch (key) {
        case NavigationKey::Tab:
        case NavigationKey::Enter:
            return tabForward(state);
        case NavigationKey::BackTab:
        case NavigationKey::ShiftEnter:
            return tabBackward(state);
        case NavigationKey::CtrlDelete:
            // In a read-only table, Ctrl+Delete is swallowed instead of asking for a deletion.
            return withAction(state.readOnly ? NavigationAction::Consume : NavigationAction::DeleteRow);
        case NavigationKey::Insert:
            // Insert is always swallowed, so no row is added by key.
            return withAction(NavigationAction::Consume);
        case NavigationKey::Escape:
            // Escape cancels only an open editor that holds changes; otherwise the widget handles
            // it.
            return withAction(state.editorOpen && state.editorModified ? NavigationAction::CancelEditor
                                                                       : NavigationAction::NotHandled);
        default:
            break;
    }
    // The keys below need a current cell; without one they are swallowed.
    if (!state.current.valid()) return withAction(NavigationAction::Consume);
    switch (key) {
        case NavigationKey::Up:
        case NavigationKey::Down:
        case NavigationKey::CtrlPageUp:
        case NavigationKey::CtrlPageDown:
            return vertical(key, state);
        default:
            return horizontal(key, state);
    }
}

void FireLeaveTable(std::int64_t moveKey, const void* sender)
{
    platform::TUserEvent event;
    // The move key (next or previous table) travels in FirstParam, with the sender attached, to
    // kEventMoveTable subscribers.
    event.FirstParam = moveKey;
    event.Sender = sender;
    platform::EventSubscriber().FireEvent(platform::kEventMoveTable, event);
}

}  // namespace ovidat::reports
