/*
 * Fetches the receiving centre's tickets for sent report versions and stores them in their REPORTS
 * rows. LoadTickets starts the write transaction, lists the waiting versions through
 * waitingVersions, locks each one through the store and passes it to fetchOne. fetchOne saves and
 * commits the ticket before the centre is asked to remove it. LoadAndViewTicket runs that pass for
 * one version when needed, then shows the stored ticket. ShowDlgAboutSignTicket shows the ticket's
 * signature. The viewer, detailing, crypto, current-version and before-pass hooks are optional and
 * are checked before use.
 */
#include "workflow/Tickets.h"

#include "access/AccessRights.h"
#include "common/XmlDocument.h"
#include "crypto/CryptoService.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/IErrorReporter.h"
#include "exchange/CentreConnection.h"
#include "platform/UserInteraction.h"
#include "reports/Ticket.h"

namespace ovidat::workflow {

Tickets::Tickets(reports::ReportStore& store, exchange::CentreConnection& centre) : store_(store), centre_(centre) {}

std::vector<Tickets::Waiting> Tickets::waitingVersions(const std::string& identifier)
{
    // The query runs on the write transaction, so it must be called after LoadTickets has started
    // it. An empty identifier selects every version that has a GUID and no ticket.
    db::Statement query(store_.context().WriteTransaction,
                        identifier.empty() ? "SELECT R.ID_RPTI, R.DATE_RPTI, R.TAVRO_GUID FROM REPORTS R WHERE "
                                             "(R.TAVRO_GUID IS NOT NULL) AND (R.XML_TICKET IS NULL)"
                                           : "SELECT R.ID_RPTI, R.DATE_RPTI, R.TAVRO_GUID FROM REPORTS R WHERE "
                                             "(R.TAVRO_GUID = :P_TAVRO_GUID) AND (R.XML_TICKET IS NULL)");
    // The parameter is bound only for the second query text, which is the only one that names it.
    if (!identifier.empty()) query.setText("P_TAVRO_GUID", identifier);
    auto rows = query.open();
    std::vector<Waiting> waiting;
    while (rows.next()) waiting.push_back({rows.int64(0U), rows.timestamp(1U), rows.text(2U)});
    return waiting;
}

// Stores the centre's ticket of one locked version; false when the centre has none yet.
bool Tickets::fetchOne(const Waiting& version)
{
    // With no answer or an empty body nothing is written, and the version stays waiting for a
    // later pass.
    const auto answer = centre_.ReceiveService().GetTicketByDocumentID(version.TAVRO_GUID);
    if (!answer.Result || answer.TicketBody.empty()) return false;
    reports::TTicket ticket;
    // The ticket is parsed only to read its final result; the raw body is what gets stored. A
    // parse error throws into LoadTickets, which rolls back.
    ticket.OpenDataPacket(common::XmlDocument::parse(answer.TicketBody));
    auto& write = store_.context().WriteTransaction;
    db::Statement update(write,
                         "UPDATE REPORTS SET XML_TICKET = :XML_TICKET, STATE = :STATE WHERE ID_RPTI = :ID_RPTI AND "
                         "DATE_RPTI = :DATE_VERSION");
    // STATE becomes 4 when the ticket's final result is true, else 5.
    update.setBlob("XML_TICKET", answer.TicketBody).setInt64("STATE", ticket.FinalResultAsBoolean() ? 4 : 5);
    // The row is matched by both ID and version date, so only this version changes.
    update.setInt64("ID_RPTI", version.ID_RPTI).setTimestamp("DATE_VERSION", version.DATE_RPTI);
    update.execute();
    // The stored ticket survives a later failure of this pass; only then may the centre forget it.
    write.commitRetaining();
    centre_.ReceiveService().RemoveTicketByDocumentID(version.TAVRO_GUID);
    return true;
}

std::uint8_t Tickets::LoadTickets(const std::string& identifier, bool show)
{
    // Each later outcome overwrites the earlier one. If version A stores a ticket and version B
    // then fails to lock, the result is 255; in the reverse order it is 2.
    std::uint8_t result = kTicketsNothingStored;
    auto& context = store_.context();
    // When there is no connection, it returns 0 without running the hook or disconnecting from the
    // centre.
    if (!context.connected()) return result;
    if (beforePass_) beforePass_();
    try {
        context.WriteTransaction.start();
        for (const Waiting& version : waitingVersions(identifier)) {
            if (!store_.LockReport(show, version.DATE_RPTI, version.ID_RPTI)) {
                result = kTicketsLocked;
                continue;
            }
            if (fetchOne(version)) result = kTicketsStored;
        }
        store_.commitWrite();
    } catch (...) {
        // Rolls back only the work done after the last commitRetaining, so tickets already stored
        // stay. The result is 254 whatever happened before.
        store_.rollbackWrite();
        result = kTicketsFailed;
        try {
            context.errorHandler.handleCurrent(show);
        } catch (const std::exception& error) {
            // The handler raised the general database text instead of showing it.
            if (show) platform::showError(context.ui, error.what());
        }
    }
    // Reached after both success and failure, once the connection check has passed.
    centre_.DisconnectFromReceivingCenter(false);
    return result;
}

void Tickets::LoadAndViewTicket(const reports::ReportVersionRow& version,
                                const std::function<std::optional<reports::ReportVersionRow>()>& refresh)
{
    // Without the view right it returns silently.
    if (!store_.rights().IsAccessExist(access::kFuncViewReport, version.CODE_ESN, true, -1,
                                       store_.currentTemplateId()))
        return;
    reports::ReportVersionRow shown = version;
    // Only a version in state 3 with no ticket is fetched first; any other version goes straight
    // to showing what is stored.
    if (version.STATE == 3 && !version.hasTicket) {
        const std::uint8_t result = LoadTickets(version.TAVRO_GUID, true);
        if (result == kTicketsStored) {
            if (refresh) {
                // When refresh is unset or answers nothing, the original row is kept. Its keys
                // still address the same version.
                if (const auto reread = refresh()) shown = *reread;
            }
        } else {
            // Only "nothing stored" gets a message; a lock failure or an error just returns.
            if (result == kTicketsNothingStored) platform::showInformation(store_.context().ui, kMsgNoTicketYet);
            return;
        }
    }
    // The ticket is read again from the store rather than taken from the row.
    ShowStoredTicket(store_.GetReportField("XML_TICKET", shown.DATE_RPTI, shown.ID_RPTI));
}

void Tickets::ShowStoredTicket(const std::optional<std::string>& ticket)
{
    // Shows nothing when there is no ticket, the ticket is empty, or no viewer is set.
    if (!ticket || ticket->empty() || !viewer_) return;
    viewer_(*ticket, detailing_ && detailing_());
}

void Tickets::ShowDlgAboutSignTicket(crypto::OwnerWindow owner)
{
    auto& context = store_.context();
    try {
        // The hook's version takes precedence; the store's current report is used only when the
        // hook is unset or answers nothing.
        std::optional<reports::ReportVersionRow> version = currentVersion_ ? currentVersion_() : std::nullopt;
        if (!version && store_.currentReport() != nullptr) version = *store_.currentReport();
        if (!version || crypto_ == nullptr) return;
        const auto ticket = store_.GetReportField("XML_TICKET", version->DATE_RPTI, version->ID_RPTI);
        if (!ticket || ticket->empty()) return;
        crypto_->ShowSignatureOfBlob(owner, kTicketSchemaName, *ticket, kTicketSignInfoPath);
    } catch (...) {
        // Any failure in the lookup or in the signature dialog is reported here.
        context.showCurrentError();
    }
}

}  // namespace ovidat::workflow
