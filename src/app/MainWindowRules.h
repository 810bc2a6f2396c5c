#pragma once

#include <chrono>
#include <string>

// What the main window decides, apart from drawing it: which commands it offers and
// when, the closing keys and question, the button geometry and the texts it builds.
namespace ovidat::app {

class IUserInteraction;

// Commands of the main tool bar that the window carries.
enum class MainCommand { Refresh, Settings, About };

struct CommandState {
    bool visible = false;
    bool enabled = false;
    bool operator==(const CommandState&) const = default;
};

// "Обновить" exists only in server mode and works while the database is connected;
// "Настройки" and "Справка" are always there.
CommandState MainCommandState(MainCommand command, bool personalMode, bool databaseConnected);

// The template commands work on the focused template: enabled while the list is not empty.
bool IsTemplateCommandEnabled(bool templateListEmpty);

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
bool MayCloseMainWindow(IUserInteraction& ui, bool askBeforeExit);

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

// The record counter of a navigator: "[RecordIndex] из [RecordCount]" (index from 1, 0 when none).
std::string RecordCounterText(int recordIndex, int recordCount);

}  // namespace ovidat::app
