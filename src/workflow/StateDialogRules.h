#pragma once

#include <string>
#include <vector>

// What the state dialog, the decision dialog and the coordination results window show
// and decide, apart from drawing it.
namespace ovidat::workflow {

inline constexpr const char* kCaptionStateReport = "Состояние версии отчета";
inline constexpr const char* kNameStateReport = "frmStateReport";
inline constexpr const char* kStateReportPrompt =
    "Укажите в какое состояние необходимо перевести текущую версию отчета:";

inline constexpr const char* kCaptionCoordinateResult = "Установка результата согласования";
inline constexpr const char* kNameCoordinateResult = "frmChangeCoordinateResult";
inline constexpr const char* kCoordinateResultPrompt = "Укажите Ваше решение по поводу согласования версии отчета:";
inline constexpr const char* kCoordinateCommentLabel = "Комментарий";
inline constexpr int kMaxAnnotationLength = 4000;

inline constexpr const char* kCaptionCoordinatingResult = "Результаты согласования версии отчета";
inline constexpr const char* kNameCoordinatingResult = "frmCoordinatingResult";
inline constexpr const char* kCoordinatingCommentLabel = "Комментарий к результату согласования пользователя";

// One radio button of a dialog: the value it stores as the choice and its text.
struct DialogChoice {
    int value = 0;
    std::string text;
    bool operator==(const DialogChoice&) const = default;
};

// "Формирование" (0), "Согласование" (1), "Согласован" (2), in this order.
std::vector<DialogChoice> StateDialogChoices();
// The choice the state dialog opens with: the list's state when the dialog offers it,
// otherwise -1 (no button checked).
int StateDialogPreset(int listState);
// What the main window does with the dialog's answer: the state to move to, or -1 when
// the dialog was cancelled or nothing was chosen.
int StateDialogResult(bool accepted, int choice);

// "Не согласован" (0), "Не согласовывался" (-1), "Согласован" (1), in this order.
std::vector<DialogChoice> CoordinateDecisionChoices();
// The decision dialog's preset from the stored STATUS: 0 and 1 as they are, anything else -1.
int CoordinateDecisionPreset(int status);
// The comment as it is stored: cut to the column's length (whole UTF-8 characters).
std::string CoordinateAnnotation(const std::string& text);

// The comment pane of the results window: the largest height it may take when the window
// is resized (its height plus the grid's less 80 pixels), and whether it must take that
// height at once (the grid became lower than 80 pixels).
struct CommentPaneLimit {
    int maxHeight = 0;
    bool takeMaximum = false;
    bool operator==(const CommentPaneLimit&) const = default;
};
CommentPaneLimit CoordinationCommentLimit(int commentHeight, int gridHeight);

}  // namespace ovidat::workflow
