/*
 * Exercises the navigator over a template with three parts: how it builds captioned part and table
 * nodes, how the focus moves (to the first table, by part, by identifier, next and prior), how a
 * veto callback blocks a move, and which events it sends on the bus. A focus change fires a save
 * event and then a show event, both carrying the table's identifier. Move events from the bus are
 * followed unless the navigator itself sent them.
 */
#include <gtest/gtest.h>

#include "workflow/editor/PartsAndTablesNavigator.h"

namespace ovidat::workflow {
namespace {

// Records the table events it receives.
struct TableEvents : platform::IUserEventHandler {
    // Keeps event ids and FirstParam values in the order they arrive, so tests can check both the
    // kind and the sequence.
    std::vector<std::pair<int, std::int64_t>> received;
    // The handled flag is left untouched.
    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool&) override
    {
        received.emplace_back(eventId, event.FirstParam);
    }
};

// Part 1 with tables 11 and 12, part 2 without tables, part 3 with table 31.
class NavigatorTest : public ::testing::Test {
protected:
    platform::TEventSubscriber bus;
    templates::TemplateDatasets data;
    TableEvents events;
    // Receives the bus it fires save and show events on and listens to for move events.
    PartsAndTablesNavigator navigator{bus};

    void SetUp() override
    {
        for (const auto& [id, name] :
             {std::pair<std::int64_t, std::string_view>{1, "Общие сведения"}, {2, "Пустой"}, {3, "Затраты"}}) {
            templates::DescriptionPartRecord part;
            part.ID_DPART = id;
            part.NUMBER_DPART = static_cast<std::int32_t>(id);
            part.NAME_DPART = name;
            data.descriptionPart.push_back(part);
        }
        addTable(11, 1, 1, "Выпуск");
        // Only table 11 gets a unit; it is at index 0 because it was appended first.
        data.descriptionTable[0].ID_UOM = 71;
        addTable(12, 1, 2, "Запасы");
        addTable(31, 3, 3, "Затраты на производство");
        data.uomList.resize(1);
        data.uomList[0].ID_UOM = 71;
        data.uomList[0].NAME_UOM = "тысяча рублей";
        // All records are added before finish(), and Build runs only after it.
        data.finish();
        navigator.Build(data);
        // Only save and show events are recorded here; move events reach this handler only in the
        // last test, which registers its own listener.
        bus.RegisterEventHandler(platform::kEventSaveTable, &events);
        bus.RegisterEventHandler(platform::kEventShowTable, &events);
    }

    void addTable(std::int64_t id, std::int64_t part, std::int32_t number, std::string_view name)
    {
        templates::DescriptionTableRecord table;
        table.ID_DTABLE = id;
        table.ID_DPART = part;
        table.NUMBER_DTABLE = number;
        table.NAME_DTABLE = name;
        table.ORDER_DTABLE = number;
        data.descriptionTable.push_back(table);
    }

    std::int64_t focusedId() const
    {
        // -1 stands for "no table focused".
        return navigator.focusedTable() ? navigator.focusedTable()->properties.ID_DTABLE : -1;
    }

    // The sender is what lets the navigator tell its own move events from those of others.
    void fireMove(std::int64_t code, const void* sender)
    {
        platform::TUserEvent event;
        event.FirstParam = code;
        event.Sender = sender;
        bus.FireEvent(platform::kEventMoveTable, event);
    }
};

TEST_F(NavigatorTest, TreeOfPartsAndTablesWithCaptions)
{
    ASSERT_EQ(navigator.parts().size(), 3U);
    EXPECT_EQ(navigator.parts()[0].caption, "Раздел 1: Общие сведения");
    ASSERT_EQ(navigator.parts()[0].tables.size(), 2U);
    EXPECT_EQ(navigator.parts()[0].tables[1].caption, "Таблица 2: Запасы");
    EXPECT_EQ(navigator.parts()[0].tables[0].properties.unitName, "тысяча рублей");
    EXPECT_TRUE(navigator.parts()[1].tables.empty());
    EXPECT_EQ(navigator.parts()[2].tables[0].properties.ID_DTABLE, 31);
    // Nothing is focused right after Build.
    EXPECT_FALSE(navigator.focused().has_value());
}

TEST_F(NavigatorTest, FocusingATableSavesThenShows)
{
    ASSERT_TRUE(navigator.FocusFirstTable());
    using Received = std::vector<std::pair<int, std::int64_t>>;
    // Save comes before show, and both carry the new table's identifier 11.
    EXPECT_EQ(events.received, (Received{{platform::kEventSaveTable, 11}, {platform::kEventShowTable, 11}}));
    EXPECT_TRUE(navigator.AtFirstTable());
    EXPECT_FALSE(navigator.AtLastTable());
    EXPECT_TRUE(navigator.FEndOfPart() == false && navigator.FBeginOfTable() && !navigator.FEndOfTable());

    // A part node focused by the program hands the focus to its first table; an empty part
    // hands it on to the next part that has tables.
    events.received.clear();
    // Index 1 is the second part, which has no tables, so the focus passes to table 31 in the
    // third part.
    ASSERT_TRUE(navigator.FocusPart(1));
    EXPECT_EQ(focusedId(), 31);
    EXPECT_EQ(events.received, (Received{{platform::kEventSaveTable, 31}, {platform::kEventShowTable, 31}}));
    EXPECT_TRUE(navigator.AtLastTable());
    EXPECT_FALSE(navigator.AtFirstTable());
}

TEST_F(NavigatorTest, NextAndPriorWalkTreeOrderAndStopAtTheEnds)
{
    // With nothing focused, PriorTable fails, while NextTable starts at the first table.
    EXPECT_FALSE(navigator.PriorTable());
    ASSERT_TRUE(navigator.NextTable());
    EXPECT_EQ(focusedId(), 11);
    ASSERT_TRUE(navigator.NextTable());
    EXPECT_EQ(focusedId(), 12);
    // Table 12 is the last table of the first part.
    EXPECT_TRUE(navigator.FEndOfTable());
    ASSERT_TRUE(navigator.NextTable());  // over the empty part
    EXPECT_EQ(focusedId(), 31);
    events.received.clear();
    // At the last table, NextTable fails, keeps the focus and fires no event.
    EXPECT_FALSE(navigator.NextTable());
    EXPECT_EQ(focusedId(), 31);
    EXPECT_TRUE(events.received.empty());
    ASSERT_TRUE(navigator.PriorTable());  // back to the last table of part 1
    EXPECT_EQ(focusedId(), 12);
    ASSERT_TRUE(navigator.PriorTable());
    EXPECT_FALSE(navigator.PriorTable());
    EXPECT_EQ(focusedId(), 11);
}

TEST_F(NavigatorTest, FocusesATableByItsIdentifier)
{
    ASSERT_TRUE(navigator.FocusTableById(31));
    EXPECT_EQ(focusedId(), 31);
    ASSERT_TRUE(navigator.FocusTableById(12));
    // A position is the part index followed by the table index, both zero-based: table 12 is the
    // second table of the first part.
    EXPECT_EQ(navigator.focused(), (NavigatorPosition{0, 1}));
    events.received.clear();
    EXPECT_FALSE(navigator.FocusTableById(99));  // no part has it: the focus stays
    EXPECT_EQ(focusedId(), 12);
    EXPECT_TRUE(events.received.empty());
    // The veto is consulted even when a table is found by identifier; returning false leaves the
    // focus on table 12.
    navigator.setCanChangeTable([] { return false; });
    EXPECT_FALSE(navigator.FocusTableById(11));
    EXPECT_EQ(focusedId(), 12);
}

TEST_F(NavigatorTest, RefusedChangeKeepsTheTableAndFiresNothing)
{
    navigator.FocusFirstTable();
    bool allowed = false;
    // The callback reads allowed at each move, so changing allowed later lifts the block without
    // setting the callback again.
    navigator.setCanChangeTable([&allowed] { return allowed; });
    events.received.clear();
    EXPECT_FALSE(navigator.NextTable());
    EXPECT_FALSE(navigator.FocusTable({2, 0}));
    EXPECT_EQ(focusedId(), 11);
    EXPECT_TRUE(events.received.empty());
    allowed = true;
    EXPECT_TRUE(navigator.FocusTable({2, 0}));
    EXPECT_EQ(focusedId(), 31);
    // FocusTable fails on a table index that is out of range instead of moving to another part.
    EXPECT_FALSE(navigator.FocusTable({1, 0}));  // a part without tables has no table 0
}

TEST_F(NavigatorTest, FollowsMoveEventsOfOthersOnly)
{
    navigator.FocusFirstTable();
    int other = 0;
    // A move from another sender is followed; the direction is carried in FirstParam.
    fireMove(platform::kMoveNextTable, &other);
    EXPECT_EQ(focusedId(), 12);
    // A move whose sender is the navigator itself is ignored, so moves it announces are not
    // applied twice.
    fireMove(platform::kMoveNextTable, &navigator);
    EXPECT_EQ(focusedId(), 12);
    fireMove(platform::kMovePreviousTable, &other);
    EXPECT_EQ(focusedId(), 11);
    // An unknown move code changes nothing.
    fireMove(99, &other);
    EXPECT_EQ(focusedId(), 11);

    // Its own Up / Down keys announce the move and make it.
    TableEvents moves;
    bus.RegisterEventHandler(platform::kEventMoveTable, &moves);
    // FireMove both moves the focus and fires the move event, with the navigator as sender; the
    // listener receives only that one event.
    navigator.FireMove(platform::kMoveNextTable);
    EXPECT_EQ(focusedId(), 12);
    ASSERT_EQ(moves.received.size(), 1U);
    EXPECT_EQ(moves.received[0].second, platform::kMoveNextTable);
    // moves is a local object, so it is taken off the bus before it goes out of scope.
    bus.UnRegisterEventHandler(platform::kEventMoveTable, &moves);
}

}  // namespace
}  // namespace ovidat::workflow
