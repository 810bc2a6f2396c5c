/*
 * Sends the report current in the store's list to the receiving centre and records the centre's
 * document identifier in its row. SendCurrentReport first reconciles documents accepted earlier
 * but not recorded, checks the right to send, may apply a waiting update and turns a state-5
 * report into a new version. It then runs the centre checks and sendLocked under a
 * DisconnectGuard. sendLocked holds one write transaction from the row lock through reportChecks,
 * signing, encryption, queueing and recordSent, so the row cannot change between its checks and
 * its state 3. FLastSendCodeESN_ links signAndEncrypt to reuseOrLogoutCrypto across calls.
 */
#include "workflow/ReportSubmission.h"

#include <iostream>

#include "access/AccessRights.h"
#include "common/Errors.h"
#include "controls/MandatoryControl.h"
#include "controls/ReferenceBranchCache.h"
#include "crypto/CryptoService.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/IErrorReporter.h"
#include "exchange/CentreConnection.h"
#include "platform/UserInteraction.h"
#include "reports/ReportDescription.h"
#include "reports/ReportValidation.h"
#include "common/XPath.h"
#include "reports/ReportDatasets.h"
#include "templates/TemplateReferences.h"
#include "workflow/PendingSubmissions.h"
#include "workflow/ReportStates.h"
#include "workflow/SubmissionReconciliation.h"
#include "workflow/editor/ReportEditorSession.h"

namespace ovidat::workflow {
namespace {

// Fills only the first %s. A format with several is filled by successive calls in order, as the
// accepted-not-recorded message is.
std::string replacePercentS(std::string format, const std::string& text)
{
    const auto at = format.find("%s");
    if (at != std::string::npos) format.replace(at, 2, text);
    return format;
}

// Ends every exchange of the submission with a logout from the centre's session.
class DisconnectGuard {
public:
    explicit DisconnectGuard(exchange::CentreConnection& centre) : centre_(centre) {}
    // Runs on every way out of its scope, a return or a raised error alike. Because of that, the
    // logout happens before SendCurrentReport's catch shows the error.
    ~DisconnectGuard()
    {
        try {
            centre_.DisconnectFromReceivingCenter(false);
        } catch (...) {
            // The logout's failure is the centre's to forget; the submission's outcome stands.
        }
    }
    // Without copies there is exactly one logout per guard.
    DisconnectGuard(const DisconnectGuard&) = delete;
    DisconnectGuard& operator=(const DisconnectGuard&) = delete;

private:
    exchange::CentreConnection& centre_;
};

constexpr const char* kMsgAcceptedNotRecorded =
    "Отчет принят принимающим центром, но записать это в базу данных не удалось:\r\n%s\r\n\r\nИдентификатор "
    "документа на принимающем центре: %s.\r\nОн сохранен в файле %s, чтобы квитанцию можно было сопоставить с "
    "отчетом. Пока отчет числится неотправленным; отметка об отправке будет внесена при следующей отправке или "
    "получении квитанций.";
constexpr const char* kMsgRecordNotWritten = "(не удалось записать и этот файл: %s)";
constexpr const char* kMsgAlreadyAccepted =
    "Отчет уже принят принимающим центром (идентификатор документа %s); повторная отправка не требуется.";

// The user's text of the error being caught; the handler may raise the general database
// text instead of answering it.
std::string currentErrorText(platform::IErrorReporter& handler)
{
    // Must run inside a catch handler, since the handler answers the exception in flight. Only a
    // std::exception that it raises in turn becomes the text.
    try {
        return handler.handleCurrent(false);
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace

ReportSubmission::ReportSubmission(reports::ReportStore& store, crypto::CryptoService& crypto,
                                   exchange::CentreConnection& centre, PendingSubmissions& pending,
                                   SubmissionHooks hooks)
    : store_(store), crypto_(crypto), centre_(centre), pending_(pending), hooks_(std::move(hooks))
{
}

SubmissionResult ReportSubmission::SendCurrentReport()
{
    auto& context = store_.context();
    if (!context.connected()) return SubmissionResult::NotSent;
    const reports::ReportVersionRow* current = store_.currentReport();
    if (current == nullptr) return SubmissionResult::NotSent;
    // A copy, so the state as it stood before reconciliation can be compared with the refreshed
    // row. The pointer is read again after each refresh rather than reused.
    reports::ReportVersionRow report = *current;
    // A document the centre accepted earlier whose row could not record it is recorded now,
    // so that the same report is not sent twice.
    if (!ReconcilePendingSubmissions(store_, pending_).empty()) {
        store_.RefreshReportList(true);
        store_.locateReport(report.ID_RPTI);
        current = store_.currentReport();
        if (current == nullptr) return SubmissionResult::NotSent;
        // Example: the copy was in state 1 and reconciliation recorded an earlier document for it,
        // so the refreshed row is in state 3. The user is shown its identifier and nothing is
        // sent.
        if (current->STATE == 3 && report.STATE != 3) {
            platform::showInformation(context.ui, replacePercentS(kMsgAlreadyAccepted, current->TAVRO_GUID));
            return SubmissionResult::NotSent;
        }
        report = *current;
    }
    // Every error from here on is shown through the context and answers NotSent. The
    // reconciliation above lies outside this try.
    try {
        if (!store_.rights().IsAccessExist(access::kFuncSendReport, report.CODE_ESN, true, -1,
                                           store_.currentTemplateId()))
            return SubmissionResult::NotSent;
        // Checked before the rejected-version copy and before any contact with the centre, so
        // applying an update leaves the report untouched.
        if (hooks_.applyWaitingUpdate && hooks_.applyWaitingUpdate()) return SubmissionResult::UpdateApplied;
        if (report.STATE == 5) {
            // A rejected report is sent as a new version; the rejected one keeps its state.
            db::DbTimestamp version = report.DATE_RPTI;
            // The version and report.ID_RPTI, as they stand after the call, must name the row
            // current after the refresh. Any other row raises the record-not-found error rather
            // than sending a different report.
            if (!store_.DuplicateCurrentReport(version, report.ID_RPTI)) return SubmissionResult::NotSent;
            store_.RefreshReportList(true);
            store_.locateReport(report.ID_RPTI);
            current = store_.currentReport();
            if (current == nullptr || current->ID_RPTI != report.ID_RPTI || !(current->DATE_RPTI == version))
                throw Error(access::kMsgRecordNotFound);
            report = *current;
        }
        // Built only after the local steps, so the centre's session is closed on every exit from
        // checkAtCentre and sendLocked, including a raised error.
        DisconnectGuard disconnect(centre_);
        if (!checkAtCentre(report)) return SubmissionResult::NotSent;
        return sendLocked(report);
    } catch (...) {
        context.showCurrentError();
        return SubmissionResult::NotSent;
    }
}

bool ReportSubmission::checkAtCentre(const reports::ReportVersionRow& report)
{
    std::string message;
    if (hooks_.checkApplication) {
        const std::uint8_t result = hooks_.checkApplication(message);
        // Application check: 0 continues; 1 raises the centre's message with the update request;
        // any other byte stops quietly with false.
        if (result == 1) throw Error(message + "\r\n" + kMsgUpdateSoftware);
        if (result != 0) return false;
    }
    if (hooks_.checkCertificates) {
        // 1: new certificates or lists were imported; the report is sent with them.
        const std::uint8_t result = hooks_.checkCertificates(message);
        // Certificate check: 0 and 1 continue and any other byte stops; its message is not shown
        // here. Example: 2 gives false, so the submission answers NotSent.
        if (result != 0 && result != 1) return false;
    }
    // A missing template hook counts as a match.
    return !hooks_.checkTemplate || hooks_.checkTemplate(report.ID_FT);
}

SubmissionResult ReportSubmission::sendLocked(const reports::ReportVersionRow& report)
{
    auto& context = store_.context();
    try {
        // One write transaction spans the lock, the checks, the signing and recordSent's update,
        // so the locked row is written in the same transaction that locked it.
        context.WriteTransaction.start();
        common::XmlDocument document;
        std::string storedXml;
        // The && chain short-circuits. The XML is read, and reportChecks runs, only when the lock
        // is taken and the state is unchanged; otherwise storedXml stays empty.
        const bool ready = store_.LockReport(true, report.DATE_RPTI, report.ID_RPTI) &&
                           !store_.IsReportStateChange(true, report.DATE_RPTI, report.ID_RPTI) &&
                           reportChecks(report, storedXml = store_.ReadReportXml(report.DATE_RPTI, report.ID_RPTI),
                                        document);
        std::string loginError;
        // The key login comes only after every check has passed, so a failed check never asks for
        // the key.
        if (!ready || !crypto_.LoginCrypto(loginError, true, true)) {
            // What the checks wrote (the control status) is kept.
            store_.commitWrite();
            store_.RefreshReportList(true);
            return SubmissionResult::NotSent;
        }
        std::string signedBytes;
        // signedBytes gets the signed, unencrypted XML that recordSent stores; the returned
        // envelope is what the centre receives.
        const std::string enveloped = signAndEncrypt(document, report.CODE_ESN, signedBytes);
        const std::string documentId = centre_.ReceiveService().PlaceDocumentToQueue(enveloped);
        // The digest is of the XML as read before signing. A pending record keeps it so
        // reconciliation can tell whether the row changed afterwards.
        const bool recorded = recordSent(report, documentId, signedBytes, Sha256Text(storedXml));
        store_.RefreshReportList(true);
        return recorded ? SubmissionResult::Sent : SubmissionResult::AcceptedNotRecorded;
    } catch (...) {
        // An error before the queue undoes the checks' writes and releases the lock. recordSent
        // handles its own errors, so a queued document never reaches this catch through it.
        store_.rollbackWrite();
        showSendError();
        store_.RefreshReportList(true);
        return SubmissionResult::NotSent;
    }
}

bool ReportSubmission::reportChecks(const reports::ReportVersionRow& report, const std::string& storedXml,
                                    common::XmlDocument& document)
{
    auto& ui = store_.context().ui;
    store_.OpenReportVersion(report.DATE_RPTI, report.ID_RPTI);
    // The stored XML is parsed into the caller's document. That document is then amended here and
    // later signed by signAndEncrypt.
    document = reports::LoadReportBlobToDOM(storedXml);
    reports::EnsureReportUsersNode(document);
    const auto& header = store_.currentHeader();
    // These two checks may ask the user and answer false without raising; the steps after them
    // raise instead.
    if (!reports::CheckFillUsersInReport(document, ui) ||
        !reports::CheckFillCommentInReport(header ? std::optional(header->COMMENT_RPTI) : std::nullopt, true, ui))
        return false;
    const auto templateDocument = LoadStoredTemplate(store_, report.ID_FT);
    if (!templateDocument) throw Error("Макет отчета не загружен.");
    templates::TemplateReferences references;
    // A reference-load failure becomes an Error so that sendLocked's catch shows it like any
    // other.
    references.LoadTemplateReferences(templateDocument.get(), [](const std::exception& error) { throw Error(error.what()); });
    references.CheckDetailingPosition(true, report.ID_REF);
    StoredReportVersion version(store_, report, storedXml, *templateDocument);
    reports::ReportDatasets datasets;
    version.LoadReportDataSets(datasets);
    templates::CheckReportReferencePositions(true, *templateDocument, reports::RowsTableSource(datasets.rows()));
    // A resent copy of a rejected version still carries the old signature.
    if (common::XmlNode old = common::XPath(document).selectNode(kSignInfoPath)) old.remove();
    // The template hash is set before schema validation, so the document is validated as it will
    // be signed.
    reports::SetReportTemplateHash(document, reports::GetTemplateHash(*templateDocument, hooks_.digest));
    if (hooks_.schemaFolder.empty()) reports::ValidateReportXML(document, reports::kReportSchemaName);
    else reports::ValidateReportXML(document, reports::kReportSchemaName, hooks_.schemaFolder);
    // Done after the data checks. sendLocked logs in afterwards, so a logout here makes that login
    // ask for the key again.
    reuseOrLogoutCrypto(report.CODE_ESN);
    controls::ReferenceBranchCache branches;
    const bool ignoreStatus = hooks_.ignoreStatusOnSend && hooks_.ignoreStatusOnSend();
    // The mandatory control decides the answer; the ignore setting is read from its hook on each
    // submission.
    return controls::CheckMandatoryControl(ignoreStatus, version, *templateDocument, branches, ui);
}

// Reports of one reporting unit share one personal-key login; a report of another unit,
// or a session that can no longer sign, asks for the key again.
void ReportSubmission::reuseOrLogoutCrypto(const std::string& codeEsn)
{
    std::string error;
    crypto::TCryptMain* session = crypto_.CryptoApi();
    // Example: unit A was signed last and the session still signs a test, so a new report of A
    // keeps the login, while a report of B logs out. FLastSendCodeESN_ is set only by
    // signAndEncrypt after a successful signature.
    const bool reusable = codeEsn == FLastSendCodeESN_ && session != nullptr && crypto_.IsLoggedCrypto() &&
                          session->TestSign(error);
    if (!reusable) crypto_.LogoutCrypto();
}

std::string ReportSubmission::signAndEncrypt(common::XmlDocument& document, const std::string& codeEsn,
                                             std::string& signedBytes)
{
    crypto::TCryptMain* session = crypto_.CryptoApi();
    if (session == nullptr) throw Error(crypto::CryptoService::kLibraryNotFound);
    std::string error;
    // The signature goes at kSignInfoPath, where reportChecks removed any older one.
    if (!session->SignXMLDoc(document, kSignInfoPath, signedBytes, error)) {
        // A failed signature or encryption logs out, so the next attempt asks for the key instead
        // of reusing the session.
        crypto_.LogoutCrypto();
        throw Error(error);
    }
    // Set after signing and before encryption, so a failed encryption still leaves this unit as
    // the last one signed. Its session is logged out regardless.
    FLastSendCodeESN_ = codeEsn;
    std::string enveloped = signedBytes;
    if (!session->EncryptText(enveloped, error)) {
        crypto_.LogoutCrypto();
        throw Error(error);
    }
    return enveloped;
}

// The row gets the identifier in the transaction that holds its lock. When that write
// fails, the centre has the document all the same: the identifier is kept in the pending
// record and on the error stream, and the user is told.
bool ReportSubmission::recordSent(const reports::ReportVersionRow& report, const std::string& documentId,
                                  const std::string& signedBytes, const std::string& storedDigest)
{
    auto& context = store_.context();
    const db::DbTimestamp sentAt = reports::LocalNow();
    try {
        db::Statement update(context.WriteTransaction,
                             "UPDATE REPORTS SET XML_TICKET = NULL, TAVRO_GUID = :TAVRO_GUID, XML = :XML, DATE_SEND = "
                             ":DATE_SEND, STATE = 3 WHERE ID_RPTI = :ID_RPTI AND DATE_RPTI = :DATE_VERSION");
        // XML gets the signed bytes and XML_TICKET is cleared. The WHERE clause pairs identifier
        // and version, so only this version's row changes.
        update.setText("TAVRO_GUID", documentId).setBlob("XML", signedBytes).setTimestamp("DATE_SEND", sentAt);
        update.setInt64("ID_RPTI", report.ID_RPTI).setTimestamp("DATE_VERSION", report.DATE_RPTI);
        update.execute();
        // This commit ends the transaction sendLocked started and releases the row lock.
        store_.commitWrite();
        return true;
    } catch (...) {
        // The document is already in the centre's queue at this point; only the local row write is
        // undone.
        store_.rollbackWrite();
        const std::string reason = currentErrorText(context.errorHandler);
        std::cerr << "ovidat: the receiving centre accepted report " << report.ID_RPTI << " version "
                  << TimestampText(report.DATE_RPTI) << " (unit " << report.CODE_ESN << ") as document "
                  << documentId << ", but the report row was not written: " << reason << std::endl;
        std::string where = pending_.file().string();
        try {
            // The record keeps what ReconcilePendingSubmissions needs to redo this update later,
            // including the digest of the XML read before signing.
            pending_.add({documentId, report.ID_RPTI, report.DATE_RPTI, report.CODE_ESN, report.ID_FT, sentAt,
                          storedDigest, signedBytes});
        } catch (const std::exception& error) {
            where += " " + replacePercentS(kMsgRecordNotWritten, error.what());
        }
        // Filled in order: the reason, the document identifier, then the file together with any
        // record error.
        std::string text = replacePercentS(kMsgAcceptedNotRecorded, reason);
        text = replacePercentS(text, documentId);
        platform::showError(context.ui, replacePercentS(text, where));
        return false;
    }
}

void ReportSubmission::showSendError()
{
    auto& context = store_.context();
    const std::string text = currentErrorText(context.errorHandler);
    // An empty text shows nothing.
    if (!text.empty()) platform::showError(context.ui, replacePercentS(kMsgSendFailed, text));
}

}  // namespace ovidat::workflow
