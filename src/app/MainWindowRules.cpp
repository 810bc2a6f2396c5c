/*
 * Decides from plain inputs which main-window, report and history commands are visible and
 * enabled, and builds the window's small texts. The caller gathers the inputs and applies the
 * results; only MayCloseMainWindow asks the user anything. Report states are plain integers, each
 * command testing them against a fixed set. DoubleEscapeRule keeps the one piece of state between
 * calls, the time of the last Esc.
 */
#include "app/MainWindowRules.h"

#include "platform/UserInteraction.h"
#include "workflow/ReportStates.h"

namespace ovidat::app {

CommandState MainCommandState(MainCommand command, bool personalMode, bool databaseConnected)
{
    switch (command) {
        case MainCommand::Refresh:
        case MainCommand::Rights:
            // Hidden in personal mode; enabled needs both visibility and a connection.
            return {!personalMode, !personalMode && databaseConnected};
        case MainCommand::Synchronise:
        case MainCommand::Units:
        case MainCommand::Overview:
            return {true, databaseConnected};
        case MainCommand::Settings:
        case MainCommand::About:
            return {true, true};
    }
    // A value outside the listed commands gives hidden and disabled.
    return {};
}

bool IsTemplateCommandEnabled(bool templateListEmpty)
{
    return !templateListEmpty;
}

namespace {

bool stateIn(int state, std::initializer_list<int> states)
{
    for (int allowed : states) {
        if (state == allowed) return true;
    }
    return false;
}

// The rule of a command on the focused report, ignoring where it is shown.
bool reportCommandEnabled(ReportCommand command, const ReportCommandInputs& in)
{
    // A state of -1 means no focused report, so a focused report needs a non-negative state and a
    // non-empty list.
    const bool focused = !in.reportListEmpty && in.reportState >= 0;
    // A withdrawn template blocks creating and changing; viewing, deleting, exporting, sending and
    // tickets stay available.
    const bool offered = !in.templateWithdrawn;
    switch (command) {
        case ReportCommand::Create:
            // Create needs no focused report, only templates and a loaded template document.
            return !in.templateListEmpty && in.templateDocumentLoaded && offered;
        case ReportCommand::CreateLike:
        case ReportCommand::View:
        case ReportCommand::Delete:
        case ReportCommand::History:
        case ReportCommand::ExportReport:
            return focused;
        case ReportCommand::Edit:
            // For example, a focused report in state 2 cannot be edited.
            return focused && offered && stateIn(in.reportState, {0, 3, 4, 5});
        case ReportCommand::State:
            return focused && offered && stateIn(in.reportState, {0, 1, 2});
        case ReportCommand::Coordinate:
            return focused && offered && in.reportState == 1;
        case ReportCommand::Results:
            return focused && offered;
        case ReportCommand::Send:
            // The allowed states depend on the mode: state 2 can be sent in server mode but not in
            // personal mode.
            return focused && stateIn(in.reportState, in.personalMode ? std::initializer_list<int>{0, 5}
                                                                      : std::initializer_list<int>{2, 5});
        case ReportCommand::Ticket:
            return focused && stateIn(in.reportState, {3, 4, 5});
        case ReportCommand::ExportTicket:
            return focused && in.reportHasTicket;
    }
    return false;
}

bool hiddenInPersonalMode(ReportCommand command)
{
    return command == ReportCommand::State || command == ReportCommand::Coordinate ||
           command == ReportCommand::Results;
}

}  // namespace

CommandState ReportCommandState(ReportCommand command, const ReportCommandInputs& inputs)
{
    // A hidden command is always disabled too: State in personal mode gives {false, false}.
    const bool visible = !(inputs.personalMode && hiddenInPersonalMode(command));
    return {visible, visible && reportCommandEnabled(command, inputs)};
}

CommandState HistoryCommandState(HistoryCommand command, const HistoryCommandInputs& inputs)
{
    // Selecting more than one version disables the single-version commands; Compare instead needs
    // exactly two.
    const bool focused = inputs.versionCount > 0 && inputs.versionState >= 0 && inputs.selectedVersions <= 1;
    switch (command) {
        case HistoryCommand::View:
        case HistoryCommand::ExportReport:
            return {true, focused};
        case HistoryCommand::Delete:
            // Also needs at least two versions, so that one always remains.
            return {true, focused && inputs.versionCount > 1};
        case HistoryCommand::ExportTicket:
            return {true, focused && inputs.versionHasTicket};
        case HistoryCommand::Ticket:
            return {true, focused && stateIn(inputs.versionState, {3, 4, 5})};
        case HistoryCommand::Results:
            return {!inputs.personalMode, !inputs.personalMode && focused};
        case HistoryCommand::Compare:
            return {true, inputs.selectedVersions == 2};
    }
    return {};
}

std::string ReportStateDisplayText(int state, bool personalMode)
{
    // In personal mode states 1 and 2 show an empty cell.
    if (personalMode && (state == 1 || state == 2)) return {};
    return workflow::ReportStateText(state);
}

bool DoubleEscapeRule::Press(Clock::time_point now)
{
    // A press closes only when the previous one armed the rule, came at most 500 ms earlier and
    // not after now. With presses at t, t+300 ms and t+400 ms, the second closes and the third
    // only re-arms. The first press after creation never closes.
    const bool closes = armed_ && now - FExitTime <= kInterval && now >= FExitTime;
    // Every press records its time, whether it closes or not.
    FExitTime = now;
    armed_ = !closes;
    return closes;
}

bool MayCloseMainWindow(platform::IUserInteraction& ui, bool askBeforeExit)
{
    // With the question off, closing is always allowed.
    return !askBeforeExit || platform::confirm(ui, kExitQuestion);
}

ButtonGeometry CaptionButtonGeometry(bool visibleCaptions, bool wideButton)
{
    // Without captions a button is 40 by 40; with captions it is 55 high and 80 or 70 wide.
    if (!visibleCaptions) return {40, 40, false};
    return {wideButton ? 80 : 70, 55, true};
}

std::string AboutText(const std::string& version, int structureVersion)
{
    // For "1.2" and 7 the text is "1.2 (Версия обновления структуры БД: 7)"; a negative structure
    // version gives the word for unknown.
    const std::string structure = structureVersion < 0 ? "неизвестна" : std::to_string(structureVersion);
    return version + " (Версия обновления структуры БД: " + structure + ")";
}

std::string TemplateGroupingHint(bool grouped)
{
    return std::string(grouped ? "Выключить" : "Включить") + " группировку списка макетов по индексу формы ГСН";
}

std::string FilterRowHint(bool shown)
{
    return std::string(shown ? "Скрыть" : "Показать") + " строку фильтра";
}

std::string ReportGroupingAreaHint(bool shown)
{
    return std::string(shown ? "Скрыть" : "Показать") + " область группировки списка отчетов";
}

std::string RecordCounterText(int recordIndex, int recordCount)
{
    // Values are not checked: index 0 with count 0 gives "0 из 0".
    return std::to_string(recordIndex) + " из " + std::to_string(recordCount);
}

}  // namespace ovidat::app
