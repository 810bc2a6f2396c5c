#pragma once

#include <chrono>
#include <string>

// What the main window decides, apart from drawing it: which commands it offers and
// when, the closing keys and question, the button geometry and the texts it builds.
namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {


// Commands of the main tool bar: "Обновить", "Связь с ПЦ", "ОКПО", "Права", "Настройки", "Справка".
enum class MainCommand { Refresh, Synchronise, Units, Rights, Settings, About };

struct CommandState {
    bool visible = false;
    bool enabled = false;
    bool operator==(const CommandState&) const = default;
};

// "Обновить" and "Права" exist only in server mode; they, "Связь с ПЦ" and "ОКПО" work while
// the database is connected; "Настройки" and "Справка" are always there.
CommandState MainCommandState(MainCommand command, bool personalMode, bool databaseConnected);

// The template commands work on the focused template: enabled while the list is not empty.
bool IsTemplateCommandEnabled(bool templateListEmpty);

// What a first start with an empty template list says about how templates arrive: in the
// main window (above the empty list) and in "ovidat-cli start".
inline constexpr const char* kEmptyTemplateListHint =
    "Макетов форм пока нет. Они загружаются из принимающего центра: нажмите «Связь с ПЦ», отметьте нужные формы "
    "и нажмите «Загрузить» (адрес центра задается в «Настройки», страница «Принимающий центр»). Для знакомства "
    "с программой можно запустить демонстрационный принимающий центр командой scripts/run в папке исходных "
    "текстов программы.";
inline constexpr const char* kEmptyTemplateListConsoleHint =
    "Макетов форм пока нет. Загрузите их из принимающего центра: ovidat-cli sync --new (адрес центра задается в "
    "файле настроек, раздел [ReceivingCenter], или ключами --host и --port). Для знакомства с программой можно "
    "запустить демонстрационный принимающий центр командой scripts/run в папке исходных текстов программы.";

// Commands on the report focused in the report list (report tool bar and menu).
enum class ReportCommand {
    Create,        // "Создать"
    CreateLike,    // "Создать на подобие"
    Edit,          // "Изменить"
    View,          // "Просмотр"
    Delete,        // "Удалить"
    History,       // "История"
    State,         // "Состояние"
    Coordinate,    // "Согласовать"
    Results,       // "Результаты"
    Send,          // "Отправить"
    Ticket,        // "Квитанция"
    ExportReport,  // "Экспорт отчета..."
    ExportTicket,  // "Экспорт квитанции..."
};

// What the report commands look at.
struct ReportCommandInputs {
    bool personalMode = false;
    bool databaseConnected = false;
    bool templateListEmpty = true;        // no template row exists
    bool templateDocumentLoaded = false;  // the selected template's document is loaded
    bool templateWithdrawn = false;       // the receiving centre no longer offers the template
    bool reportListEmpty = true;          // the report grid shows no report
    int reportState = -1;                 // STATE of the focused report, -1 when none
    bool reportHasTicket = false;         // the focused report has a stored ticket
};

// Visibility and enabling of a report command. "Состояние", "Согласовать" and "Результаты"
// are hidden in personal mode; commands on a report need a focused report; "Создать",
// "Изменить", "Состояние", "Согласовать" and "Результаты" are refused for a withdrawn template.
CommandState ReportCommandState(ReportCommand command, const ReportCommandInputs& inputs);

// Commands of the history window on its focused version.
enum class HistoryCommand { View, Delete, ExportReport, ExportTicket, Ticket, Results };
struct HistoryCommandInputs {
    bool personalMode = false;
    int versionCount = 0;   // versions listed
    int versionState = -1;  // STATE of the focused version, -1 when none
    bool versionHasTicket = false;
};
// "Удалить" needs more than one version (the last one goes with the report list's
// "Удалить"); "Квитанция" states 3, 4, 5; "Результаты" hidden in personal mode.
CommandState HistoryCommandState(HistoryCommand command, const HistoryCommandInputs& inputs);

// The state column's text; in personal mode the coordination states 1 and 2 are not listed.
std::string ReportStateDisplayText(int state, bool personalMode);

// Esc pressed twice within 500 ms closes the window; a single Esc only records the time.
class DoubleEscapeRule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{500};

    explicit DoubleEscapeRule(Clock::time_point created) : FExitTime(created) {}
    // Records the press; true when it closes the window.
    bool Press(Clock::time_point now);

private:
    Clock::time_point FExitTime;
    bool armed_ = false;
};

inline constexpr const char* kExitQuestion = "Вы действительно хотите выйти из приложения?";
// Closing the main window: with the exit question on, only a "Да" lets it close.
bool MayCloseMainWindow(platform::IUserInteraction& ui, bool askBeforeExit);

// Size of a tool-bar button with and without captions.
struct ButtonGeometry {
    int width = 0;
    int height = 0;
    bool showCaption = false;
    bool operator==(const ButtonGeometry&) const = default;
};
ButtonGeometry CaptionButtonGeometry(bool visibleCaptions, bool wideButton);

// The About box's text: the version and the database structure version (-1: unknown).
std::string AboutText(const std::string& version, int structureVersion);
inline constexpr const char* kAboutCaption = "Справка";

// Hints of the navigator's extra buttons.
std::string TemplateGroupingHint(bool grouped);
std::string FilterRowHint(bool shown);
std::string ReportGroupingAreaHint(bool shown);

// The question before a template is deleted with its reports (access function 4).
inline constexpr const char* kAskDeleteTemplate =
    "Вы действительно хотите удалить текущую форму ГСН?\r\n(будут удалены и все отчеты, созданные на основании этой "
    "формы)";

// The record counter of a navigator: "[RecordIndex] из [RecordCount]" (index from 1, 0 when none).
std::string RecordCounterText(int recordIndex, int recordCount);

}  // namespace ovidat::app
