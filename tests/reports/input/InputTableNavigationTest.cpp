/*
 * Tests the keyboard navigation of an input table against a small grid described by strings of
 * cell characters. Through its interface, the navigation asks the grid which columns are editable
 * and which rows are invalid records. It also asks where a reference position's run of rows starts
 * and ends, and which cells merge with the row above. From these answers it works out Tab stops,
 * arrow and page moves, and when focus leaves the table. Each result says what the table should
 * do, whether to post an open editor, and which key to pass on when leaving; leaving also fires a
 * table-move event to subscribers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/EventSubscriber.h"
#include "reports/input/InputTableNavigation.h"

namespace ovidat::reports {
namespace {

// One grid row: a character per visible column ('E' editable, '.' not editable,
// '^' editable and merged with the row above, '=' merged and not editable), the
// reference position the row belongs to (equal neighbours form one run) and the
// invalid-record flag.
struct Row {
    std::string cells;
    int position = 0;
    bool invalid = false;
};

// Takes the column count from the first row, so every row string must have the same length.
class GridOfRows : public INavigationGrid {
public:
    explicit GridOfRows(std::vector<Row> rows) : rows_(std::move(rows)) {}

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int columnCount() const override { return rows_.empty() ? 0 : static_cast<int>(rows_[0].cells.size()); }
    // Column 0 is always the row number column.
    bool isRowNumberColumn(int column) const override { return column == 0; }
    bool isEditable(int row, int column) const override
    {
        // Only 'E' and '^' cells are editable.
        return std::string("E^").find(at(row, column)) != std::string::npos;
    }
    bool isInvalidRecord(int row) const override { return rows_[static_cast<std::size_t>(row)].invalid; }
    // Walks up while the row above has the same position, giving the first row of the run; the
    // last row is found by walking down the same way.
    int positionFirstRow(int row) const override
    {
        while (row > 0 && position(row - 1) == position(row)) --row;
        return row;
    }
    int positionLastRow(int row) const override
    {
        while (row + 1 < rowCount() && position(row + 1) == position(row)) ++row;
        return row;
    }
    // Both merged kinds count, whether editable or not.
    bool mergesWithPrevious(int row, int column) const override
    {
        return at(row, column) == '^' || at(row, column) == '=';
    }

private:
    char at(int row, int column) const
    {
        return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
    }
    int position(int row) const { return rows_[static_cast<std::size_t>(row)].position; }

    std::vector<Row> rows_;
};

// Column 0 row number, 1 name, 2 a graph with a unit of its own (entered once per
// position), 3 a graph without one. Row 0 a fixed row, rows 1..3 one reference position
// split by three units, row 4 the block's empty input row.
const std::vector<Row> kPositionGrid = {
    {"..EE", 0}, {"EEEE", 1}, {"^^^E", 1}, {"^^^E", 1}, {"EE..", 2},
};

struct TabCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<GridCell> stops;
};

// Each case lists the expected Tab stops in order, and the backward walk must give the same list
// reversed: cells of an invalid record are stops even when not editable, while merged cells and
// the row number column are not.
const std::vector<TabCase> kTabCases = {
    {"dead cells and the row number column are skipped",
     {{".E.E", 0}, {"....", 1}, {"EE.E", 2}},
     {{0, 1}, {0, 3}, {2, 1}, {2, 3}}},
    {"a position split by units is walked down column by column",
     kPositionGrid,
     {{0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 1}}},
    {"an invalid record's cells are stops",
     {{"..E", 0}, {"...", 1, true}, {"..E", 2}},
     {{0, 2}, {1, 1}, {1, 2}, {2, 2}}},
    {"nothing to stop at", {{"E..", 0}, {"E..", 1}}, {}},
};

TEST(InputTableNavigationTest, TabOrderForwardAndBackward)
{
    for (const TabCase& testCase : kTabCases) {
        SCOPED_TRACE(testCase.name);
        GridOfRows grid(testCase.rows);
        InputTableNavigation navigation(grid);

        std::vector<GridCell> forward;
        // Walks from the first stop until nextStop returns an invalid cell past the last one.
        for (GridCell cell = navigation.firstEditableCell(); cell.valid(); cell = navigation.nextStop(cell))
            forward.push_back(cell);
        EXPECT_EQ(forward, testCase.stops);

        std::vector<GridCell> backward;
        for (GridCell cell = navigation.lastEditableCell(); cell.valid(); cell = navigation.previousStop(cell))
            backward.push_back(cell);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, testCase.stops);
    }
}

// A state focused on the given cell, with every other flag at its default.
NavigationState at(int row, int column)
{
    NavigationState state;
    state.current = {row, column};
    return state;
}

// The expected result for a move to a cell, optionally posting the open editor first.
NavigationResult moveTo(int row, int column, bool post = false)
{
    return {NavigationAction::MoveTo, {row, column}, 0, post};
}

// The expected result for an action with no target, no key to pass on and nothing posted.
NavigationResult just(NavigationAction action)
{
    return {action, {}, 0, false};
}

TEST(InputTableNavigationTest, LeavingTheTableAtEitherEnd)
{
    GridOfRows grid(kPositionGrid);
    InputTableNavigation navigation(grid);

    // Row 4 column 1 is the last Tab stop, so Tab leaves the table passing key 34 on, as Enter
    // does; with an editor open, leaving also posts it.
    NavigationState last = at(4, 1);
    EXPECT_EQ(navigation.handleKey(NavigationKey::Tab, last),
              (NavigationResult{NavigationAction::LeaveTable, {}, 34, false}));
    EXPECT_EQ(navigation.handleKey(NavigationKey::Enter, last).moveKey, 34);
    last.editorOpen = true;
    EXPECT_TRUE(navigation.handleKey(NavigationKey::Tab, last).postEditor);
    last.atLastTable = true;
    // The last cell of the last table: nowhere to go, but the open editor is posted.
    EXPECT_EQ(navigation.handleKey(NavigationKey::Tab, last), (NavigationResult{NavigationAction::Consume, {}, 0, true}));
    last.editorOpen = false;
    EXPECT_EQ(navigation.handleKey(NavigationKey::Tab, last), just(NavigationAction::Consume));

    // Row 0 column 2 is the first stop, so BackTab and Shift+Enter leave backward with key 33; in
    // the first table, BackTab is consumed instead.
    NavigationState first = at(0, 2);
    EXPECT_EQ(navigation.handleKey(NavigationKey::BackTab, first),
              (NavigationResult{NavigationAction::LeaveTable, {}, 33, false}));
    EXPECT_EQ(navigation.handleKey(NavigationKey::ShiftEnter, first).moveKey, 33);
    first.atFirstTable = true;
    EXPECT_EQ(navigation.handleKey(NavigationKey::BackTab, first), just(NavigationAction::Consume));
}

TEST(InputTableNavigationTest, TabPostsTheEditorAlsoInTheRowNumberColumn)
{
    GridOfRows grid(kPositionGrid);
    InputTableNavigation navigation(grid);
    NavigationState state = at(1, 2);
    state.editorOpen = true;
    // Within a row split by units, Tab and BackTab step to the neighbouring editable columns,
    // posting the editor on the way.
    EXPECT_EQ(navigation.handleKey(NavigationKey::Tab, state), moveTo(1, 3, true));
    EXPECT_EQ(navigation.handleKey(NavigationKey::BackTab, state), moveTo(1, 1, true));
    // A typed row number is posted too (it moves the row); the move skips the column.
    state.current = {4, 0};
    const NavigationResult fromNumber = navigation.handleKey(NavigationKey::Tab, state);
    EXPECT_TRUE(fromNumber.postEditor);
    EXPECT_NE(fromNumber.target.column, 0);
    // No focus yet: Tab starts at the first stop.
    EXPECT_EQ(navigation.handleKey(NavigationKey::Tab, NavigationState{}), moveTo(0, 2));
}

struct KeyCase {
    NavigationKey key;
    GridCell from;
    NavigationResult expected;
};

TEST(InputTableNavigationTest, ArrowsPagesAndRowKeys)
{
    GridOfRows grid(kPositionGrid);
    InputTableNavigation navigation(grid);
    // Down from a merged name cell skips the merged rows below it, and Up returns to the group's
    // first record. Ctrl+PageUp and Ctrl+PageDown go to the first and last editable row of the
    // column. Home and End go to the first and last column, the row number column included. Moves
    // off the grid or into a non-editable cell are consumed.
    const std::vector<KeyCase> cases = {
        {NavigationKey::Down, {1, 1}, moveTo(4, 1)},  // below the merged name group
        {NavigationKey::Up, {4, 1}, moveTo(1, 1)},    // onto the group's first record
        {NavigationKey::Down, {1, 3}, moveTo(2, 3)},  // per-unit column: record by record
        {NavigationKey::Down, {0, 2}, moveTo(1, 2)},
        {NavigationKey::Up, {1, 2}, moveTo(0, 2)},
        {NavigationKey::Up, {0, 3}, just(NavigationAction::Consume)},
        {NavigationKey::Down, {3, 3}, just(NavigationAction::Consume)},
        {NavigationKey::CtrlPageUp, {3, 3}, moveTo(0, 3)},
        {NavigationKey::CtrlPageDown, {0, 3}, moveTo(3, 3)},
        {NavigationKey::CtrlPageDown, {0, 2}, moveTo(1, 2)},  // the last editable row is merged into row 1
        {NavigationKey::Home, {1, 3}, moveTo(1, 0)},
        {NavigationKey::End, {1, 0}, moveTo(1, 3)},
        {NavigationKey::Left, {0, 3}, moveTo(0, 2)},
        {NavigationKey::Left, {0, 2}, just(NavigationAction::Consume)},
        {NavigationKey::Right, {4, 0}, moveTo(4, 1)},
        {NavigationKey::Right, {4, 1}, just(NavigationAction::Consume)},
        {NavigationKey::End, {4, 0}, moveTo(4, 1)},
        {NavigationKey::Insert, {1, 1}, just(NavigationAction::Consume)},
        {NavigationKey::CtrlDelete, {1, 1}, just(NavigationAction::DeleteRow)},
        {NavigationKey::Escape, {1, 1}, just(NavigationAction::NotHandled)},
    };
    for (const KeyCase& keyCase : cases) {
        // Names the key by its enumerator number and the start cell, so a failing case can be
        // found.
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(keyCase.key) << " from " << keyCase.from.row
                                        << "," << keyCase.from.column);
        EXPECT_EQ(navigation.handleKey(keyCase.key, at(keyCase.from.row, keyCase.from.column)), keyCase.expected);
    }
}

TEST(InputTableNavigationTest, OpenEditorReadOnlyAndEscape)
{
    GridOfRows grid(kPositionGrid);
    InputTableNavigation navigation(grid);
    NavigationState state = at(1, 2);
    state.editorOpen = true;
    // With the editor open, cursor keys within its text are left to the editor.
    for (NavigationKey key : {NavigationKey::Home, NavigationKey::End, NavigationKey::Left, NavigationKey::Right})
        EXPECT_EQ(navigation.handleKey(key, state), just(NavigationAction::NotHandled));
    // Up and Down leave the editor, posting its value.
    state.current = {1, 3};
    EXPECT_EQ(navigation.handleKey(NavigationKey::Down, state), moveTo(2, 3, true));
    // Escape cancels the editor only when it holds changes; otherwise navigation does not handle
    // it.
    EXPECT_EQ(navigation.handleKey(NavigationKey::Escape, state), just(NavigationAction::NotHandled));
    state.editorModified = true;
    EXPECT_EQ(navigation.handleKey(NavigationKey::Escape, state), just(NavigationAction::CancelEditor));
    // In read-only mode, row deletion is swallowed instead of deleting.
    state.readOnly = true;
    EXPECT_EQ(navigation.handleKey(NavigationKey::CtrlDelete, state), just(NavigationAction::Consume));
}

TEST(InputTableNavigationTest, EmptyGridHasNoStops)
{
    // An empty grid has zero columns, so it has no stops and Tab or Down is simply consumed.
    GridOfRows grid({});
    InputTableNavigation navigation(grid);
    EXPECT_FALSE(navigation.firstEditableCell().valid());
    EXPECT_FALSE(navigation.lastEditableCell().valid());
    EXPECT_EQ(navigation.handleKey(NavigationKey::Tab, NavigationState{}), just(NavigationAction::Consume));
    EXPECT_EQ(navigation.handleKey(NavigationKey::Down, NavigationState{}), just(NavigationAction::Consume));
}

// Records the id, first parameter and sender of every user event it receives, in arrival order.
class MoveRecorder : public platform::IUserEventHandler {
public:
    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool&) override
    {
        ids.push_back(eventId);
        keys.push_back(event.FirstParam);
        senders.push_back(event.Sender);
    }
    std::vector<int> ids;
    std::vector<std::int64_t> keys;
    std::vector<const void*> senders;
};

TEST(InputTableNavigationTest, LeavingFiresTheTableMoveEvent)
{
    MoveRecorder recorder;
    // The recorder is unregistered before it goes out of scope, so no later event reaches a
    // destroyed object.
    platform::EventSubscriber().RegisterEventHandler(platform::kEventMoveTable, &recorder);
    int sender = 0;
    FireLeaveTable(platform::kMoveNextTable, &sender);
    FireLeaveTable(platform::kMovePreviousTable, &sender);
    platform::EventSubscriber().UnRegisterEventHandler(platform::kEventMoveTable, &recorder);
    // Both moves arrive under one event id, and their direction is told apart by the first
    // parameter: the same key values the leave results carry. The given sender is passed through
    // unchanged.
    EXPECT_EQ(recorder.ids, (std::vector<int>{1101, 1101}));
    EXPECT_EQ(recorder.keys, (std::vector<std::int64_t>{34, 33}));
    EXPECT_EQ(recorder.senders, (std::vector<const void*>{&sender, &sender}));
}

}  // namespace
}  // namespace ovidat::reports
