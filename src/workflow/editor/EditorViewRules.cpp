/*
 * Pure rules of the report editor window: command enabling, font sizes from the track-bar
 * position, the autosave interval, captions and button sizes. Each function depends only on its
 * arguments.
 */
#include "workflow/editor/EditorViewRules.h"

#include <algorithm>

namespace ovidat::workflow {

EditorCommandStates EditorCommands(const EditorCommandInput& input)
{
    EditorCommandStates states;
    // For example, a new, unmodified, editable report with no control run enables save.
    states.save = !input.readOnly && !input.controlled && (input.modified || input.isNew);
    states.priorTable = !input.atFirstTable;
    states.nextTable = !input.atLastTable;
    states.control = !input.controlled;
    states.print = !input.controlled;
    states.exportReport = !input.controlled;
    return states;
}

int ClampFontPosition(int position)
{
    return std::clamp(position, kFontPositionMin, kFontPositionMax);
}

int ContentFontPoints(int position)
{
    // Position 9 clamps to 5 and gives 11 points; position 0 clamps to 1 and gives 7.
    return ClampFontPosition(position) + 6;
}

int HeaderFontPoints(int position)
{
    return ClampFontPosition(position) + 5;
}

int AutosaveIntervalMs(int minutes)
{
    // 3 minutes clamps to 5, which gives 300000 ms.
    return std::clamp(minutes, kAutosaveMinutesMin, kAutosaveMinutesMax) * 60000;
}

std::string TableListHint(bool shown)
{
    return std::string(shown ? "Спрятать" : "Показать") + " список разделов и таблиц";
}

std::string EditModeText(bool readOnly)
{
    return std::string("Режим отчета: ") + (readOnly ? "просмотр" : "редактирование");
}

EditorButtonSize EditorButtonGeometry(bool visibleCaptions)
{
    return visibleCaptions ? EditorButtonSize{65, 55} : EditorButtonSize{40, 40};
}

}  // namespace ovidat::workflow
