#pragma once

#include <string>

namespace ovidat::workflow {

// The editor's commands as the window enables them.
struct EditorCommandInput {
    bool readOnly = false;
    bool modified = false;
    bool isNew = false;
    bool controlled = false;  // a control run is in progress
    bool atFirstTable = true;
    bool atLastTable = true;
};

struct EditorCommandStates {
    bool save = false;
    bool priorTable = false;
    bool nextTable = false;
    bool control = false;
    bool print = false;
    bool exportReport = false;
    bool operator==(const EditorCommandStates&) const = default;
};

// "Сохранить" works on an editable report that is modified or new; "Назад" / "Вперед" stop
// at the first / last table; "Контроль", "Просмотр" and "Экспорт" wait while a control runs.
EditorCommandStates EditorCommands(const EditorCommandInput& input);

// The font-size track bar: positions 1 to 5 (default 2); the grid's content font is
// position + 6 points, its header font position + 5.
inline constexpr int kFontPositionMin = 1;
inline constexpr int kFontPositionMax = 5;
inline constexpr int kFontPositionDefault = 2;
int ClampFontPosition(int position);
int ContentFontPoints(int position);
int HeaderFontPoints(int position);

// The autosave interval: 5 to 60 minutes (default 60), in milliseconds for the timer.
inline constexpr int kAutosaveMinutesMin = 5;
inline constexpr int kAutosaveMinutesMax = 60;
inline constexpr int kAutosaveMinutesDefault = 60;
int AutosaveIntervalMs(int minutes);

// Hint of "Список таблиц": "Показать список разделов и таблиц" or "Спрятать ...".
std::string TableListHint(bool shown);

// "Режим отчета: редактирование" / "Режим отчета: просмотр".
std::string EditModeText(bool readOnly);

// Tool-bar buttons of the editor: 65 wide and 55 high with captions, 40 by 40 without.
struct EditorButtonSize {
    int width = 0;
    int height = 0;
    bool operator==(const EditorButtonSize&) const = default;
};
EditorButtonSize EditorButtonGeometry(bool visibleCaptions);

}  // namespace ovidat::workflow
