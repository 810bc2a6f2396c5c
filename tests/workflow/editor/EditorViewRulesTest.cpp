/*
 * Checks the editor's derived view rules: which six commands are enabled for given report flags,
 * the point sizes picked by a font position, the autosave interval for a minute setting, and two
 * interface texts.
 */
#include <gtest/gtest.h>

#include "workflow/editor/EditorViewRules.h"

namespace ovidat::workflow {
namespace {

TEST(EditorViewRulesTest, CommandStates)
{
    struct Case {
        EditorCommandInput input;
        EditorCommandStates expected;
    };
    // The fourth row shows that a read-only report turns off the first three commands; the last
    // row shows that a controlled, modified report turns off the first command and the last three.
    const Case cases[] = {
        // read-only, modified, new, controlled, first, last
        {{false, false, false, false, true, false}, {false, false, true, true, true, true}},
        {{false, true, false, false, false, false}, {true, true, true, true, true, true}},
        {{false, false, true, false, false, true}, {true, true, false, true, true, true}},
        {{true, true, true, false, true, true}, {false, false, false, true, true, true}},
        {{false, true, false, true, false, false}, {false, true, true, false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorCommands(c.input), c.expected);
}

TEST(EditorViewRulesTest, FontAutosaveAndTexts)
{
    EXPECT_EQ(ContentFontPoints(kFontPositionDefault), 8);
    EXPECT_EQ(HeaderFontPoints(kFontPositionDefault), 7);
    // Positions 0 and 9 give 7 and 11 points.
    EXPECT_EQ(ContentFontPoints(0), 7);
    EXPECT_EQ(ContentFontPoints(9), 11);
    // Intervals are minutes times 60000 held within 5 to 60 minutes: 1 gives 300000 and 61 gives
    // 3600000, the same as the default.
    EXPECT_EQ(AutosaveIntervalMs(kAutosaveMinutesDefault), 3600000);
    EXPECT_EQ(AutosaveIntervalMs(1), 300000);
    EXPECT_EQ(AutosaveIntervalMs(61), 3600000);
    EXPECT_EQ(TableListHint(true), "Спрятать список разделов и таблиц");
    EXPECT_EQ(TableListHint(false), "Показать список разделов и таблиц");
    EXPECT_EQ(EditModeText(true), "Режим отчета: просмотр");
}

}  // namespace
}  // namespace ovidat::workflow
