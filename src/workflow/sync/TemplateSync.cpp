/*
 * Compares the templates a receiving centre offers with the local FORM_TEMPLATE table, loads new
 * or changed ones through the context's write transaction, and records one row per offered
 * template in the received list. Two runs drive this. SyncFTFromReceivingCenter is stopped by a
 * caller's predicate. CheckAndUpdateFTFromReceivingCenter is interactive: it honours the user's
 * marks from the previous received list and the session's abort flag. Both fetch the centre's
 * list, pass each entry through CompareTemplateWithReceivingCenter and then
 * LoadTemplateFromReceivingCenter, and, unless stopped, finish with
 * MarkTemplatesDeletedOnReceivingCenter, which works from the rebuilt received list. A load writes
 * the body and then resets the template's open reports in the same transaction, and a scope guard
 * disconnects from the centre on every exit.
 */
#include "workflow/sync/TemplateSync.h"

#include <array>
#include <cstdio>

#include "access/AccessContext.h"
#include "access/AccessRights.h"
#include "common/Errors.h"
#include "common/XPath.h"
#include "common/XmlDocument.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "exchange/CentreConnection.h"
#include "platform/ErrorBranch.h"
#include "platform/IErrorReporter.h"
#include "platform/SessionState.h"
#include "reports/ReportStore.h"
#include "reports/TemplateList.h"
#include "workflow/sync/ActivePeriodCache.h"

namespace ovidat::workflow {
namespace {

// TemplateStateText indexes this array directly by state value, so its order must follow
// TemplateSyncState: nine texts for tsUndefined (0) through tsError (8).
constexpr std::array<const char*, 9> kStateTexts = {
    "Не определено",        "Форма не загружена", "Форма загружена",        "Форма изменилась", "ФК изменились",
    "Форма и ФК изменились", "Форма удалена с ПЦ", "Структура несовместима", "Ошибка",
};

// Only the first "%s" is replaced. For example, kMsgLoadFailed with the argument "timeout" becomes
// "При загрузке формы произошла ошибка: timeout.".
std::string withArgument(const char* pattern, const std::string& argument)
{
    std::string text = pattern;
    text.replace(text.find("%s"), 2, argument);
    return text;
}

// Disconnects from the centre when the operation ends, on every path.
class DisconnectOnExit {
public:
    // Holds a reference, so the connection must outlive the guard.
    explicit DisconnectOnExit(exchange::CentreConnection& centre) : centre_(centre) {}
    ~DisconnectOnExit() { centre_.DisconnectFromReceivingCenter(false); }
    DisconnectOnExit(const DisconnectOnExit&) = delete;
    DisconnectOnExit& operator=(const DisconnectOnExit&) = delete;

private:
    exchange::CentreConnection& centre_;
};

// The body must be the template the description names: a stored body is what
// every report of the template is built from.
void checkBody(const exchange::wire::TemplateDescription& description, const std::string& body)
{
    // The identifier is compared as decimal text because the XPath attribute value is a string. A
    // templateid of 1024 expects "1024", so a body carrying ID_FT="01024" is rejected.
    const std::string expected = std::to_string(description.templateid());
    std::string found;
    try {
        const common::XmlDocument document = common::XmlDocument::parse(body);
        found = common::XPath::stringValue(document, "/TEMPLATE_ROOT/TEMPLATE_GSN/DESCRIPTION/@ID_FT");
    } catch (const XmlParseError&) {
        // A body that is not XML is treated like a wrong identifier. An empty found can never
        // equal expected, because to_string of a number is never empty.
        found.clear();
    }
    // Throwing here happens inside fetchBody, before LoadTemplateFromReceivingCenter starts its
    // transaction or locks anything, so nothing has been written.
    if (found != expected)
        throw Error("Принимающий центр передал вместо макета " + expected +
                    " документ, который не является этим макетом. Форма не изменена.");
}

}  // namespace

std::string TemplateStateText(int state)
{
    // Negative values and values of 9 or more return an empty string instead of indexing out of
    // range.
    if (state < 0 || state >= static_cast<int>(kStateTexts.size())) return {};
    return kStateTexts[static_cast<std::size_t>(state)];
}

bool CanMarkTemplate(int state, bool running, bool updatePending)
{
    // For example, state 3 (tsChanged) outside a run with no update pending gives true, while
    // state 2 (tsLoaded) always gives false.
    return state != tsUndefined && state != tsLoaded && !running && !updatePending;
}

TemplateSync::TemplateSync(access::AccessContext& context, access::AccessRights& rights, reports::ReportStore& store,
                           reports::TemplateList& templates, exchange::CentreConnection& centre,
                           ActivePeriodCache& periods)
    : context_(context), rights_(rights), store_(store), templates_(templates), centre_(centre), periods_(periods)
{
}

bool TemplateSync::aborted() const
{
    // Reads the session's atomic abort flag; the flag is set outside this class.
    return context_.session.FAbortProcessNeed.load();
}

void TemplateSync::disconnect()
{
    centre_.DisconnectFromReceivingCenter(false);
}

int TemplateSync::CompareTemplateWithReceivingCenter(const exchange::wire::TemplateDescription& description,
                                                     std::string& message)
{
    message.clear();
    // Without a connection the result is tsUndefined with an empty message, and no query runs.
    if (!context_.connected()) return tsUndefined;
    try {
        // The local row is found by INDEX_FT and only then is its ID_FT compared. The same index
        // under a different identifier means the structure is incompatible, not merely changed.
        db::Statement query(context_.reader(), "SELECT ID_FT, FT_VERSION FROM FORM_TEMPLATE WHERE INDEX_FT = :INDEX_FT");
        query.setText("INDEX_FT", description.indexft());
        auto rows = query.open();
        if (!rows.next()) {
            message = kMsgTemplateNotLoaded;
            return tsNotLoaded;
        }
        if (rows.int64(0u) != description.templateid()) {
            message = kMsgTemplateIncompatible;
            return tsIncompatible;
        }
        // A NULL local version counts as changed. For example, local FT_VERSION 4 against centre
        // version 5 gives tsChanged with kMsgTemplateChanged.
        const bool sameVersion = !rows.isNull(1u) && rows.int64(1u) == description.template_ver();
        message = sameVersion ? kMsgTemplateCurrent : kMsgTemplateChanged;
        return sameVersion ? tsLoaded : tsChanged;
    } catch (...) {
        message = context_.errorHandler.handleCurrent(true);
        return tsError;
    }
}

std::string TemplateSync::fetchBody(const exchange::wire::TemplateDescription& description)
{
    std::string body = centre_.ReceiveService().GetTemplateBodyByID(description.templateid());
    checkBody(description, body);
    return body;
}

void TemplateSync::writeTemplate(const exchange::wire::TemplateDescription& description, int state,
                                 const std::string& body)
{
    // tsNotLoaded inserts a new row; any other state updates the existing row by ID_FT. INDEX_FT
    // is bound only for the insert, because an update keeps the index the row was found by.
    const char* sql = state == tsNotLoaded
                          ? "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, INDEX_TEMPLATE, NAME_FT, PERIOD_NAME, "
                            "FT_VERSION, XML) VALUES (:ID_FT, :INDEX_FT, :INDEX_TEMPLATE, :NAME_FT, :PERIOD_NAME, "
                            ":FT_VERSION, :XML)"
                          : "UPDATE FORM_TEMPLATE SET INDEX_TEMPLATE = :INDEX_TEMPLATE, NAME_FT = :NAME_FT, "
                            "PERIOD_NAME = :PERIOD_NAME, FT_VERSION = :FT_VERSION, XML = :XML WHERE ID_FT = :ID_FT";
    // Runs in the context's write transaction, which the caller (LoadTemplateFromReceivingCenter)
    // must already have started.
    db::Statement write(context_.WriteTransaction, sql);
    write.setInt64("ID_FT", description.templateid());
    if (state == tsNotLoaded) write.setText("INDEX_FT", description.indexft());
    write.setText("INDEX_TEMPLATE", description.indextemplate());
    write.setText("NAME_FT", description.nameft());
    write.setText("PERIOD_NAME", description.periodft());
    write.setInt64("FT_VERSION", description.template_ver());
    write.setBlob("XML", body);
    write.execute();
}

bool TemplateSync::LoadTemplateFromReceivingCenter(const exchange::wire::TemplateDescription& description, int& state,
                                                   std::string& message)
{
    // Without a connection this returns false and leaves both state and message untouched.
    if (!context_.connected()) return false;
    // The load right is checked only for new templates. Updating an already loaded template needs
    // no right here.
    if (state == tsNotLoaded && !rights_.IsAccessExist(kFunctionLoadTemplates, "", false)) {
        message = kMsgNoLoadRights;
        return false;
    }
    // An incompatible template only receives its message and is refused by the next line. Only
    // tsNotLoaded and tsChanged go on to load.
    if (state == tsIncompatible) message = kMsgTemplateIncompatible;
    if (state != tsNotLoaded && state != tsChanged) return false;
    db::Transaction& write = context_.WriteTransaction;
    // When a caller already holds the write transaction, this method neither starts, commits nor
    // rolls it back, and rethrows any failure so the caller keeps all of its work or none.
    const bool ownTransaction = !write.isActive();
    try {
        // The body is fetched before anything is locked: a long download holds no row.
        const std::string body = fetchBody(description);
        if (ownTransaction) write.start();
        bool present = true;
        if (state == tsChanged) {
            // An update first locks the template, and failure to lock aborts the load with
            // kMsgTemplateLocked. New templates have no row to lock.
            if (!store_.LockTemplate(false, description.templateid())) throw Error(reports::kMsgTemplateLocked);
            // Inside the transaction, the row is checked again. The write and the report reset run
            // only while the row still exists.
            db::Statement find(write, "SELECT 1 FROM FORM_TEMPLATE WHERE ID_FT = :ID_FT");
            find.setInt64("ID_FT", description.templateid());
            auto rows = find.open();
            present = rows.next();
        }
        if (present) {
            writeTemplate(description, state, body);
            // Passing state 0 and status 0 returns this template's reports in states 0–2 to state
            // 0. It joins this transaction, so a failure there rolls back the template write as
            // well.
            ResetReportStatesOfTemplate(0, 0, true, description.templateid());
        }
        message = state == tsNotLoaded ? kMsgTemplateLoaded : kMsgTemplateUpdated;
        // The caller's state is changed in place, so the row appended afterwards shows tsLoaded.
        state = tsLoaded;
        if (ownTransaction) write.commit();
        return true;
    } catch (...) {
        if (!ownTransaction) throw;
        // With its own transaction, this method rolls back, turns the failure into the message and
        // marks the row tsError instead of throwing.
        write.rollbackQuietly();
        message = context_.errorHandler.handleCurrent(false);
        state = tsError;
        return false;
    }
}

bool TemplateSync::ResetReportStatesOfTemplate(int state, int status, bool showErrors, std::int64_t idFT)
{
    db::Transaction& write = context_.WriteTransaction;
    // Same ownership rule as in LoadTemplateFromReceivingCenter: a transaction is started and
    // committed here only when none is active.
    const bool ownTransaction = !write.isActive();
    try {
        if (ownTransaction) write.start();
        // Reports in any state other than 0, 1 or 2 keep their state and status.
        db::Statement reset(write,
                            "update REPORTS set STATE = :STATE, STATUS = :STATUS where ID_FT = :ID_FT and STATE in "
                            "(0,1,2)");
        reset.setInt64("STATE", state).setInt64("STATUS", status).setInt64("ID_FT", idFT);
        reset.execute();
        if (ownTransaction) write.commit();
        return true;
    } catch (...) {
        // Inside a caller's transaction the caller decides: all of its work or none.
        if (!ownTransaction) throw;
        write.rollbackQuietly();
        context_.errorHandler.handleCurrent(showErrors);
        return false;
    }
}

void TemplateSync::appendRow(const exchange::wire::TemplateDescription& description, int state,
                             const std::string& message)
{
    // Status is left false, so a new row never carries a mark. Marks have to be set again through
    // setMark.
    ReceivedTemplate row;
    row.Id_FT = description.templateid();
    row.Index_Template = description.indextemplate();
    row.Index_FT = description.indexft();
    row.Name_FT = description.nameft();
    row.PeriodName = description.periodft();
    row.Ver_Template = description.template_ver();
    row.State = state;
    row.TextMessage = message;
    received_.push_back(std::move(row));
}

bool TemplateSync::SyncFTFromReceivingCenter(bool pLoadNewFT, bool pUpdateFT, std::string& oErrorMessage,
                                             const std::function<bool()>& checkIsNeedToStop)
{
    // Without a connection there is nothing to synchronise, and the run counts as successful.
    if (!context_.connected()) return true;
    // The guard is declared before the list is fetched, so the connection closes even when
    // GetAllTemplateList throws.
    DisconnectOnExit disconnectAtEnd(centre_);
    // An empty predicate means the run never stops early.
    const auto stop = [&] { return checkIsNeedToStop && checkIsNeedToStop(); };
    const exchange::wire::TemplateList list = centre_.ReceiveService().GetAllTemplateList();
    // An empty answer returns before the received list is cleared or deletions are marked, so it
    // never withdraws local templates.
    if (list.items().empty()) return true;
    bool result = true;
    if (!stop()) {
        // The previous list is cleared only once the run is sure to go on; syncEach then rebuilds
        // it row by row.
        received_.clear();
        if (!syncEach(list, pLoadNewFT, pUpdateFT, oErrorMessage, stop)) result = false;
    }
    // After a stop the received list may be partial, and templates not yet reached would look
    // absent, so deletion marking is skipped.
    if (!stop()) MarkTemplatesDeletedOnReceivingCenter();
    return result;
}

// The result is false when any load failed, and error keeps only the last failure's message. Every
// compared template is appended before the stop check after it.
bool TemplateSync::syncEach(const exchange::wire::TemplateList& list, bool loadNew, bool loadUpdated,
                            std::string& error, const std::function<bool()>& stop)
{
    bool result = true;
    for (const auto& description : list.items()) {
        if (stop()) return result;
        std::string message;
        int state = CompareTemplateWithReceivingCenter(description, message);
        // A template is loaded only when the flag for its state is set. All other states are only
        // recorded.
        if ((loadNew && state == tsNotLoaded) || (loadUpdated && state == tsChanged)) {
            if (!LoadTemplateFromReceivingCenter(description, state, message)) {
                error = message;
                result = false;
            }
        }
        appendRow(description, state, message);
        if (stop()) break;
    }
    return result;
}

SyncOutcome TemplateSync::CheckAndUpdateFTFromReceivingCenter(bool AImmediateLoadNewFT, bool AImmediateLoadUpdateFT,
                                                              bool AIsPerformUpdate)
{
    SyncOutcome outcome;
    // Without a connection the outcome stays all false.
    if (!context_.connected()) return outcome;
    if (!periods_.created()) periods_.create();
    // Remembered so that, after the template list is refreshed, the current template is reloaded
    // only when it is still the one selected.
    const std::int64_t remembered = templates_.currentId();
    try {
        // The guard sits inside the try, so the connection is closed before the catch reports a
        // failure.
        DisconnectOnExit disconnectAtEnd(centre_);
        const exchange::wire::TemplateList list = centre_.ReceiveService().GetAllTemplateList();
        // An empty answer is taken as nothing received: it never withdraws every template.
        outcome.received = !list.items().empty();
        if (outcome.received) {
            // Marks are collected from the previous received list before it is cleared. Clearing
            // first would lose every mark.
            std::set<std::int64_t> marked;
            for (const auto& row : received_) {
                if (aborted()) break;
                if (row.Status) marked.insert(row.Id_FT);
            }
            // Each stage checks the abort flag, so an abort skips every later stage, while the
            // stages already run keep their effects.
            if (!aborted()) {
                received_.clear();
                outcome.changed = interactiveEach(list, marked, AImmediateLoadNewFT, AImmediateLoadUpdateFT,
                                                  AIsPerformUpdate);
            }
            if (!aborted()) {
                loadPeriods();
                // The current template is reloaded after the periods are stored, so it sees the
                // new period cache.
                if (hooks_.reloadCurrentTemplate) hooks_.reloadCurrentTemplate();
            }
            if (!aborted()) {
                // A deletion or withdrawal also counts as a change, which triggers the list
                // refresh below.
                if (MarkTemplatesDeletedOnReceivingCenter()) outcome.changed = true;
                outcome.ticketStored = loadTickets();
            }
        }
    } catch (...) {
        // A failure in any stage is reported, and the outcome keeps the flags set before it.
        context_.errorHandler.handleCurrent(true);
    }
    outcome.aborted = aborted();
    // outcome.aborted is taken after the catch, so it also reflects an abort that happened during
    // a failing stage.
    if (outcome.changed) {
        templates_.RefreshLocalFTList(context_.reader(), true);
        // After the refresh, the current template is reloaded only if the same identifier is still
        // current.
        if (templates_.currentId() == remembered && hooks_.reloadCurrentTemplate) hooks_.reloadCurrentTemplate();
    }
    // A stored ticket refreshes the report list when nothing changed or the current template was
    // kept. With a change that moved the selection, no refresh happens here.
    if (outcome.ticketStored && (!outcome.changed || templates_.currentId() == remembered))
        store_.RefreshReportList(true);
    return outcome;
}

bool TemplateSync::interactiveEach(const exchange::wire::TemplateList& list, const std::set<std::int64_t>& marked,
                                   bool loadNew, bool loadUpdated, bool perform)
{
    bool loaded = false;
    for (const auto& description : list.items()) {
        std::string message;
        int state = CompareTemplateWithReceivingCenter(description, message);
        const bool isMarked = marked.count(description.templateid()) != 0;
        // A marked incompatible template counts as loadable. LoadTemplateFromReceivingCenter then
        // refuses it, and the row reads kMsgUpdateFailed wrapped around kMsgTemplateIncompatible.
        const bool loadable = state == tsNotLoaded || state == tsChanged || (isMarked && state == tsIncompatible);
        // Nothing loads unless perform is set. A marked row loads whatever the flags are, while an
        // unmarked row loads only by loadNew or loadUpdated.
        if (perform && loadable && (isMarked || (loadNew && state == tsNotLoaded) || (loadUpdated && state == tsChanged))) {
            // Kept because the load rewrites state to tsLoaded or tsError, and the failure wording
            // depends on the state before it.
            const int before = state;
            if (LoadTemplateFromReceivingCenter(description, state, message)) {
                loaded = true;
            } else {
                message = withArgument(before == tsNotLoaded ? kMsgLoadFailed : kMsgUpdateFailed, message);
            }
        }
        appendRow(description, state, message);
        // The window may repaint after each row. The abort check follows, so the row just compared
        // is always appended.
        if (hooks_.processEvents) hooks_.processEvents();
        if (aborted()) break;
    }
    return loaded;
}

bool TemplateSync::loadPeriods()
{
    if (!periods_.created()) periods_.create();
    // Returns false only on an abort before the fetch; the cache has still been created.
    if (aborted()) return false;
    periods_.store(centre_.ReceiveService().GetActivePeriods());
    return true;
}

// Without the hook, tickets are never fetched and the result is false.
bool TemplateSync::loadTickets()
{
    return hooks_.loadTickets ? hooks_.loadTickets() : false;
}

bool TemplateSync::LoadTicketsAndPeriodsFromReceivingCenter()
{
    if (!context_.connected()) return false;
    DisconnectOnExit disconnectAtEnd(centre_);
    loadPeriods();
    // An abort after the periods are loaded skips the tickets.
    if (aborted()) return false;
    return loadTickets();
}

bool TemplateSync::MarkTemplatesDeletedOnReceivingCenter()
{
    if (!context_.connected()) return false;
    std::set<std::int64_t> offered;
    // Offered identifiers come from the received list, not from the centre's answer, so they cover
    // only the rows the last run appended.
    for (const auto& row : received_) offered.insert(row.Id_FT);
    std::vector<std::int64_t> absent;
    {
        // Only identifiers above 0 are examined, so local templates with ID_FT of 0 or less never
        // count as absent.
        db::Statement local(context_.reader(), "select ft.ID_FT from FORM_TEMPLATE ft where ft.id_ft > 0");
        auto rows = local.open();
        // All absent identifiers are collected and this statement is closed before any deletion
        // begins.
        while (rows.next())
            if (offered.count(rows.int64(0u)) == 0) absent.push_back(rows.int64(0u));
    }
    // The withdrawn set is emptied first and rebuilt only from this pass.
    templates_.setWithdrawn({});
    std::set<std::int64_t> withdrawn;
    for (const std::int64_t idFT : absent) {
        db::Statement count(context_.reader(), "SELECT COUNT(*) RESULT FROM REPORTS R WHERE R.ID_FT = :ID_FT");
        count.setInt64("ID_FT", idFT);
        auto rows = count.open();
        const bool hasReports = rows.next() && rows.int64(0u) > 0;
        // A template that still has reports is kept and marked withdrawn. One without reports is
        // deleted, and if the deletion fails it is marked withdrawn instead.
        if (hasReports || !store_.DeleteFTById(idFT)) withdrawn.insert(idFT);
    }
    templates_.setWithdrawn(std::move(withdrawn));
    // True whenever any template was absent, whether it was deleted or withdrawn.
    return !absent.empty();
}

bool TemplateSync::DeleteFTById(std::int64_t AIdFT)
{
    return store_.DeleteFTById(AIdFT);
}

bool TemplateSync::IsDeletedFTFromRCById(std::int64_t AIdFT) const
{
    return templates_.isWithdrawn(AIdFT);
}

bool TemplateSync::setMark(std::size_t row, bool mark, bool running, bool updatePending)
{
    // An index past the end of the list, or a row CanMarkTemplate refuses, leaves the mark
    // unchanged and returns false.
    if (row >= received_.size() || !CanMarkTemplate(received_[row].State, running, updatePending)) return false;
    received_[row].Status = mark;
    return true;
}

}  // namespace ovidat::workflow
