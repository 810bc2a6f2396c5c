/*
 * Rules behind the state dialog, the decision dialog and the coordination results window: choices,
 * presets, answers, the comment's cut and the pane's height limit.
 */
#include "workflow/StateDialogRules.h"

#include "workflow/ReportStates.h"

namespace ovidat::workflow {

namespace {

constexpr int kMinGridHeight = 80;

}  // namespace

std::vector<DialogChoice> StateDialogChoices()
{
    std::vector<DialogChoice> choices;
    for (int state = 0; state <= 2; ++state) choices.push_back({state, ReportStateText(state)});
    return choices;
}

int StateDialogPreset(int listState)
{
    return listState >= 0 && listState <= 2 ? listState : -1;
}

int StateDialogResult(bool accepted, int choice)
{
    // Example: accepted with 2 gives 2; accepted with 5 gives -1.
    return accepted && StateDialogPreset(choice) == choice ? choice : -1;
}

std::vector<DialogChoice> CoordinateDecisionChoices()
{
    return {{0, "Не согласован"}, {-1, "Не согласовывался"}, {1, "Согласован"}};
}

int CoordinateDecisionPreset(int status)
{
    return status == 0 || status == 1 ? status : -1;
}

std::string CoordinateAnnotation(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0U) == 0x80U) continue;  // continuation byte of the character before
        // Counts lead bytes only and cuts before the first lead byte past the limit, so no
        // multi-byte character is split.
        if (characters == static_cast<std::size_t>(kMaxAnnotationLength)) return text.substr(0, i);
        ++characters;
    }
    return text;
}

CommentPaneLimit CoordinationCommentLimit(int commentHeight, int gridHeight)
{
    // Example: comment 100, grid 50 gives maxHeight 70, takeMaximum true.
    return {commentHeight + gridHeight - kMinGridHeight, gridHeight < kMinGridHeight};
}

}  // namespace ovidat::workflow
