/*
 * Checks the pure rules behind the state and decision dialogs: the offered choices with their
 * codes, how a stored value presets a choice, how the dialog outcome maps to a result, how an
 * annotation is cut and how far the comment pane may grow.
 */
#include <gtest/gtest.h>

#include "workflow/StateDialogRules.h"

namespace ovidat::workflow {
namespace {

TEST(StateDialogRulesTest, StateDialogOffersTheUserStatesAndPresetsTheListState)
{
    const std::vector<DialogChoice> expected{{0, "Формирование"}, {1, "Согласование"}, {2, "Согласован"}};
    EXPECT_EQ(StateDialogChoices(), expected);
    const struct {
        int listState;
        int preset;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {5, -1}, {-1, -1}};
    // Only list states 0 to 2 preset a choice; 3, 5 and -1 give -1, so the dialog opens with
    // nothing selected.
    for (const auto& c : cases) EXPECT_EQ(StateDialogPreset(c.listState), c.preset) << c.listState;

    // An accepted dialog gives the selected code only when it is one of the offered codes 0 to 2;
    // -1 and 4 give -1.
    EXPECT_EQ(StateDialogResult(true, 2), 2);
    EXPECT_EQ(StateDialogResult(true, 0), 0);
    // A cancelled dialog gives -1 whatever was selected.
    EXPECT_EQ(StateDialogResult(false, 1), -1);
    EXPECT_EQ(StateDialogResult(true, -1), -1);
    EXPECT_EQ(StateDialogResult(true, 4), -1);
}

TEST(StateDialogRulesTest, DecisionDialogOrderAndPreset)
{
    // Codes are not in numeric order here (-1 sits between 0 and 1), so the preset has to be
    // matched by code, not by position.
    const std::vector<DialogChoice> expected{{0, "Не согласован"}, {-1, "Не согласовывался"}, {1, "Согласован"}};
    EXPECT_EQ(CoordinateDecisionChoices(), expected);
    const struct {
        int status;
        int preset;
    } cases[] = {{0, 0}, {1, 1}, {-1, -1}, {2, -1}, {-7, -1}};
    for (const auto& c : cases) EXPECT_EQ(CoordinateDecisionPreset(c.status), c.preset) << c.status;
}

TEST(StateDialogRulesTest, AnnotationIsCutToTheColumnInWholeCharacters)
{
    const std::string shortText = "Согласен с оговорками";
    EXPECT_EQ(CoordinateAnnotation(shortText), shortText);
    std::string longText;
    for (int i = 0; i < kMaxAnnotationLength + 5; ++i) longText += "я";
    const std::string cut = CoordinateAnnotation(longText);
    // Each "я" takes two bytes in UTF-8, so a cut after kMaxAnnotationLength whole characters
    // leaves exactly twice that many bytes and never splits a character.
    EXPECT_EQ(cut.size(), static_cast<std::size_t>(kMaxAnnotationLength) * 2);
    EXPECT_EQ(cut, longText.substr(0, cut.size()));
    EXPECT_EQ(CoordinateAnnotation(""), "");
}

TEST(StateDialogRulesTest, CommentPaneGrowsAtMostToItsHeightPlusTheGridLess80)
{
    // Worked numbers: height 100 and grid 200 give 100 + 200 − 80 = 220; grid 80 adds nothing,
    // giving 100; grid 50 gives 70, below the height, and the flag turns true.
    EXPECT_EQ(CoordinationCommentLimit(100, 200), (CommentPaneLimit{220, false}));
    EXPECT_EQ(CoordinationCommentLimit(100, 80), (CommentPaneLimit{100, false}));
    EXPECT_EQ(CoordinationCommentLimit(100, 50), (CommentPaneLimit{70, true}));
}

}  // namespace
}  // namespace ovidat::workflow
