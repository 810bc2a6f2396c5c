/*
 * Checks the built-in print settings from TdmSettings::builtIn. It covers the ordered main
 * settings with their ids, names, values and descriptions, and which report data tables are read.
 * It also covers the field role lookup, how the document caption is composed from named items, and
 * that malformed settings text is refused. Each test builds its own settings object, so no state
 * passes between tests.
 */
#include "printing/dmSettings.h"

#include <gtest/gtest.h>

#include "common/Errors.h"

namespace ovidat::printing {
namespace {

TEST(dmSettingsTest, MainSettingsShipWithTheDocumentedDefaults)
{
    // One expected row. Its position in the array must match its position in mainSettings(),
    // because the loop compares by index as well as by name.
    struct Expected {
        int id;
        const char* name;
        long value;
    };
    const Expected table[] = {{1, "ShowAll", 1},        {2, "NullToZero", 0},      {3, "WordBrakeAll", 1},
                              {4, "StubEmptyColor", 12632256}, {5, "DeathCellColor", 12632256},
                              {6, "GraphNumeration", 0}, {7, "StubNumeration", 1},  {8, "HideEmptyUOM", 1},
                              {9, "SheetFullNames", 0},  {10, "DeleteSheets", 1},   {11, "AutoWidth", 0}};
    const TdmSettings settings = TdmSettings::builtIn();
    ASSERT_EQ(settings.mainSettings().size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // SCOPED_TRACE labels each failure in the loop with the setting's name, so a mismatch in
        // the fourth row reports StubEmptyColor instead of a bare index.
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(settings.mainSettings()[i].id, table[i].id);
        EXPECT_EQ(settings.mainSettings()[i].name, table[i].name);
        // value() is looked up by name rather than by index, so this also checks that the name
        // lookup reaches the same entry the index does.
        EXPECT_EQ(settings.value(table[i].name), table[i].value);
        EXPECT_FALSE(settings.mainSettings()[i].description.empty());
    }
    EXPECT_EQ(settings.mainSettings()[0].description, "Отображать пустые строки и таблицы");
}

TEST(dmSettingsTest, ReadsTheDocumentTablesAndNotTheFormulaTables)
{
    // The second table list holds the formula tables plus a made-up name; isTableActive must
    // answer false for all of them, not only for unknown names.
    const TdmSettings settings = TdmSettings::builtIn();
    for (const char* table : {"PARTS", "TABLES", "GRAPH_PROGRAPH", "ROW_IN_TABLE", "DEATH_GRAPH_CELL", "STUB_IN_TABLE",
                              "REFERENCES", "REFERENCE_POSITIONS", "REFERENCE_UOM", "UNIT_OF_MEASURE", "PERIOD_TYPE",
                              "ROW_REPORT", "GRAPH_CELL", "CELL_STUB"})
        EXPECT_TRUE(settings.isTableActive(table)) << table;
    for (const char* table : {"FORMULAS", "FORMULA_TABLES", "DETAILS", "ExpressionList", "SOMETHING_ELSE"})
        EXPECT_FALSE(settings.isTableActive(table)) << table;
    // The field type names are a fixed list of 22, so the last valid index is 21.
    ASSERT_EQ(settings.fieldTypeNames().size(), 22u);
    EXPECT_EQ(settings.fieldTypeNames()[21], "Идентификатор статического наименования");
    EXPECT_EQ(settings.fieldRole("ID_DGP"), 0);
    EXPECT_EQ(settings.fieldRole("WIDTH_GRAPH"), 19);
    // An unknown field name is not an error. It gets role 18, while known fields map to their own
    // roles, such as 0 and 19.
    EXPECT_EQ(settings.fieldRole("UNKNOWN"), 18);
}

TEST(dmSettingsTest, ComposesTheDocumentTitleByTheElementRule)
{
    const TdmSettings settings = TdmSettings::builtIn();
    // Given out of order: the elements' SignOrder puts them in place.
    const auto lines = settings.composeCaption(
        {{"ID_REF", "Сталь"}, {"CODE_ESN", "100200300400"}, {"INDEX_FT", "12-мп"}, {"ID_P", "1 квартал 2024"}});
    // Four items make two lines. The form index and period form the first line, and the code and
    // detail form the second, whatever order the items were given in.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Форма 12-мп за 1 квартал 2024");
    EXPECT_EQ(lines[1], "Код ОКПО: 100200300400, Детализация: Сталь");
    // Empty values and fields without a caption word are skipped; so is the sign of a skipped item.
    EXPECT_EQ(settings.composeCaption({{"INDEX_FT", "1-т"}, {"CODE_ESN", ""}, {"ID_REF", "X"}, {"NAME_FT", "N"}}),
              (std::vector<std::string>{"Форма 1-т Детализация: X"}));
    // An empty item list gives no lines at all. In the call above, CODE_ESN is empty and NAME_FT
    // has no caption word, so only INDEX_FT and ID_REF remain, and they form one line.
    EXPECT_TRUE(settings.composeCaption({}).empty());
}

TEST(dmSettingsTest, BrokenSettingsDocumentIsRefused)
{
    // Two ways of failing are covered: a well-formed document with the wrong root element, and an
    // unterminated tag. Both raise Error instead of returning partial settings.
    EXPECT_THROW(TdmSettings::parse("<OTHER/>"), Error);
    EXPECT_THROW(TdmSettings::parse("<SETTINGS"), Error);
}

}  // namespace
}  // namespace ovidat::printing
