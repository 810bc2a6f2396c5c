#include "app/MainWindowRules.h"

#include "app/UserInteraction.h"

namespace ovidat::app {

CommandState MainCommandState(MainCommand command, bool personalMode, bool databaseConnected)
{
    switch (command) {
        case MainCommand::Refresh:
            return {!personalMode, !personalMode && databaseConnected};
        case MainCommand::Settings:
        case MainCommand::About:
            return {true, true};
    }
    return {};
}

bool IsTemplateCommandEnabled(bool templateListEmpty)
{
    return !templateListEmpty;
}

bool DoubleEscapeRule::Press(Clock::time_point now)
{
    const bool closes = armed_ && now - FExitTime <= kInterval && now >= FExitTime;
    FExitTime = now;
    armed_ = !closes;
    return closes;
}

bool MayCloseMainWindow(IUserInteraction& ui, bool askBeforeExit)
{
    return !askBeforeExit || confirm(ui, kExitQuestion);
}

ButtonGeometry CaptionButtonGeometry(bool visibleCaptions, bool wideButton)
{
    if (!visibleCaptions) return {40, 40, false};
    return {wideButton ? 80 : 70, 55, true};
}

std::string AboutText(const std::string& version, int structureVersion)
{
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
    return std::to_string(recordIndex) + " из " + std::to_string(recordCount);
}

}  // namespace ovidat::app
