#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "exchange/ServiceContract.pb.h"

namespace ovidat::access {
struct AccessContext;
class AccessRights;
}  // namespace ovidat::access

namespace ovidat::exchange {
class CentreConnection;
}

namespace ovidat::reports {
class ReportStore;
class TemplateList;
}  // namespace ovidat::reports

namespace ovidat::workflow {

class ActivePeriodCache;

// A template's state against the receiving centre.
enum TemplateSyncState : int {
    tsUndefined = 0,
    tsNotLoaded = 1,
    tsLoaded = 2,
    tsChanged = 3,
    tsFormulasChanged = 4,
    tsFormAndFormulasChanged = 5,
    tsDeletedAtCentre = 6,
    tsIncompatible = 7,
    tsError = 8,
};
// "Не определено", "Форма не загружена", …; empty for an unknown value.
std::string TemplateStateText(int state);

// One row of the received template list ("FTListOnRecivingCenter").
struct ReceivedTemplate {
    std::int64_t Id_FT = -1;
    bool Status = false;  // "Отметка": the user's mark to load this template
    std::string Index_Template;
    std::string Index_FT;
    std::string Name_FT;
    std::string PeriodName;
    int Ver_Template = 0;
    int State = tsUndefined;
    std::string TextMessage;
};

// May the "Отметка" of a row be changed? Only for rows neither undefined nor
// loaded, outside a run and while no application update is pending.
bool CanMarkTemplate(int state, bool running, bool updatePending);

// What the synchronisation asks of the layers above it.
struct TemplateSyncHooks {
    // Fetches and stores the centre's tickets without messages; true when one was
    // stored. Absent: tickets are not fetched.
    std::function<bool()> loadTickets;
    // Reloads the current template document (after periods or templates changed).
    std::function<void()> reloadCurrentTemplate;
    // Lets a window repaint between templates.
    std::function<void()> processEvents;
};

// What an interactive run changed.
struct SyncOutcome {
    bool received = false;       // the centre's list arrived
    bool aborted = false;        // FAbortProcessNeed stopped the run
    bool changed = false;        // a template was loaded, updated or deleted
    bool ticketStored = false;   // a ticket was stored
};

// Template and period synchronisation with the receiving centre: comparison
// and loading of templates, the received list, templates the centre no longer
// offers (the list of them lives in the template list as its withdrawn set),
// the reset of unsent reports after an update, and the period cache.
class TemplateSync {
public:
    TemplateSync(access::AccessContext& context, access::AccessRights& rights, reports::ReportStore& store,
                 reports::TemplateList& templates, exchange::CentreConnection& centre, ActivePeriodCache& periods);

    // The hooks, set one by one by those who provide them.
    TemplateSyncHooks& hooks() { return hooks_; }

    int CompareTemplateWithReceivingCenter(const exchange::wire::TemplateDescription& description,
                                           std::string& message);
    bool LoadTemplateFromReceivingCenter(const exchange::wire::TemplateDescription& description, int& state,
                                         std::string& message);
    bool SyncFTFromReceivingCenter(bool pLoadNewFT, bool pUpdateFT, std::string& oErrorMessage,
                                   const std::function<bool()>& checkIsNeedToStop);
    SyncOutcome CheckAndUpdateFTFromReceivingCenter(bool AImmediateLoadNewFT, bool AImmediateLoadUpdateFT,
                                                    bool AIsPerformUpdate);
    bool MarkTemplatesDeletedOnReceivingCenter();
    bool DeleteFTById(std::int64_t AIdFT);
    bool IsDeletedFTFromRCById(std::int64_t AIdFT) const;
    void ClearFTListOnRecivingCenter() { received_.clear(); }
    bool LoadTicketsAndPeriodsFromReceivingCenter();
    bool ResetReportStatesOfTemplate(int state, int status, bool showErrors, std::int64_t idFT);

    // The received list (mdtFTListOnRecivingCenter).
    std::vector<ReceivedTemplate>& receivedList() { return received_; }
    const std::vector<ReceivedTemplate>& receivedList() const { return received_; }
    // Sets a row's mark when CanMarkTemplate allows it; false otherwise.
    bool setMark(std::size_t row, bool mark, bool running, bool updatePending);

private:
    void writeTemplate(const exchange::wire::TemplateDescription& description, int state, const std::string& body);
    std::string fetchBody(const exchange::wire::TemplateDescription& description);
    void appendRow(const exchange::wire::TemplateDescription& description, int state, const std::string& message);
    bool loadPeriods();
    bool loadTickets();
    bool aborted() const;
    bool syncEach(const exchange::wire::TemplateList& list, bool loadNew, bool loadUpdated, std::string& error,
                  const std::function<bool()>& stop);
    bool interactiveEach(const exchange::wire::TemplateList& list, const std::set<std::int64_t>& marked,
                         bool loadNew, bool loadUpdated, bool perform);
    void disconnect();

    access::AccessContext& context_;
    access::AccessRights& rights_;
    reports::ReportStore& store_;
    reports::TemplateList& templates_;
    exchange::CentreConnection& centre_;
    ActivePeriodCache& periods_;
    TemplateSyncHooks hooks_;
    std::vector<ReceivedTemplate> received_;
};

// Texts of the synchronisation.
inline constexpr const char* kMsgTemplateNotLoaded =
    "У Вас еще нет данной формы. Чтобы начать отчитываться по ней, ее необходимо загрузить.";
inline constexpr const char* kMsgTemplateCurrent =
    "Имеющаяся у Вас версия формы соответствует версии формы на принимающем центре.";
inline constexpr const char* kMsgTemplateChanged = "На принимающем центре доступна новая версия формы.";
inline constexpr const char* kMsgTemplateIncompatible =
    "На принимающем центре доступна новая версия формы, но ее структура не совместима с Вашей версией.\r\n"
    "Для загрузки данной формы удалите ранее загруженную форму из списка форм главного окна приложения.";
inline constexpr const char* kMsgNoLoadRights =
    "У Вас нет прав на выполнение операции по загрузке новых макетов. Обратитесь к администратору комплекса.";
inline constexpr const char* kMsgTemplateLoaded = "Форма успешно загружена.";
inline constexpr const char* kMsgTemplateUpdated = "Форма успешно обновлена.";
inline constexpr const char* kMsgLoadFailed = "При загрузке формы произошла ошибка: %s.";
inline constexpr const char* kMsgUpdateFailed = "При обновлении формы произошла ошибка: %s.";

// The access function that allows loading new templates.
inline constexpr std::int64_t kFunctionLoadTemplates = 3;

}  // namespace ovidat::workflow
