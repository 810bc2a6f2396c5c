// The report store's operations around the editor: creating, editing, viewing, saving
// and copying report versions.
#include "access/AccessRights.h"
#include "platform/IErrorReporter.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/Generator.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "reports/ReportStore.h"

namespace ovidat::reports {

namespace {

// Opening of the question that EditReport asks when the detailing position is no longer valid; the
// reason and the offer to change the position are appended to it.
constexpr const char* kAskDetailingInvalid =
    "В справочниках макета произошли изменения, в связи с чем\r\nуказанная позиция детализации отчета стала "
    "недействительной";

}  // namespace

bool ReportStore::CreateReport(bool asCopy)
{
    try {
        // Creating a report needs at least one unit besides the all-units entry; with none, the
        // error is shown and nothing opens.
        db::Statement units(context_.reader(), "SELECT FIRST 1 E.CODE_ESN FROM ESN_LIST E WHERE E.CODE_ESN <> :ALL");
        units.setText("ALL", access::kAllUnits);
        auto rows = units.open();
        if (!rows.next()) throw Error(kMsgNoUnits);
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    // Without a new-report dialog nothing can be chosen, so no report is created.
    if (!dialog_) return false;
    // The source of a copy is kept by value: the list is read again (a period change,
    // another user's report) before the copy is made, and a pointer into it would then
    // name another report or none.
    std::optional<ReportVersionRow> source;
    // A copy starts from the report that is current in the list. With none current, the dialog
    // still opens and the copy gets an empty document.
    if (asCopy && currentReport()) source = *currentReport();
    NewReportRequest request;
    request.ID_FT = currentTemplateId();
    if (source) {
        request.CODE_ESN = source->CODE_ESN;
        request.ID_REF = source->ID_REF;
    }
    // Loading from a file is offered only for a new report, not for a copy.
    request.offerLoad = !asCopy;
    const auto choice = dialog_->Execute(request);
    if (!choice) return false;
    // The chosen period becomes the session period, and the list is read again for it, keeping the
    // current row where it still exists.
    setIdPeriod(choice->ID_P);
    // After that reading, the source row is made current again by its ID_RPTI.
    if (source) locateReport(source->ID_RPTI);
    TReportCreationType type = asCopy ? otCopy : otEmpty;
    if (choice->loadFromFile && !asCopy) {
        // With no importer set, or an import that returns nothing, creation stops here.
        importedDocument_ = import_ ? import_->Import(choice->CODE_ESN, choice->ID_P, choice->ID_REF) : std::nullopt;
        if (!importedDocument_) return false;
        type = otLoad;
    }
    // copySource_ and importedDocument_ are read by documentFor during OpenReport and cleared
    // right after it, so they never carry over to a later opening.
    copySource_ = asCopy ? source : std::nullopt;
    // A new report has no ID_RPTI yet, so -1 makes OpenReport claim its attributes instead of
    // locking a stored version.
    const bool opened = OpenReport(false, choice->CODE_ESN, type, choice->ID_REF, db::DbTimestamp{}, -1);
    importedDocument_.reset();
    copySource_.reset();
    return opened;
}

std::int64_t ReportStore::ChooseDetailingPosition(const std::string& codeEsn, std::int64_t idRef, std::int64_t idP)
{
    // -1 is the answer both when there is no dialog and when the choice is cancelled; EditReport
    // then refuses to open the report.
    if (!dialog_) return -1;
    NewReportRequest request{codeEsn, currentTemplateId(), idP, idRef, false, true};
    const auto choice = dialog_->Execute(request);
    return choice ? choice->ID_REF : -1;
}

bool ReportStore::EditReport(const std::string& codeEsn, std::int64_t idRef, std::int64_t idP,
                             const db::DbTimestamp& version, std::int64_t idRpti)
{
    // Positions are checked only when the template has a detailing list.
    const bool hasList = detailing_ && detailing_->HasDetailingList();
    if (hasList) {
        const DetailingValidity validity = detailing_->CheckDetailingPosition(idRef);
        if (validity != DetailingValidity::Valid) {
            const std::string reason = validity == DetailingValidity::NotForDetailing
                                           ? "позиция не может указываться для детализации"
                                           : "позиция не найдена в справочнике";
            // A position not found in the list is not offered as the starting point of the new
            // choice.
            if (validity == DetailingValidity::NotFound) idRef = -1;
            const std::string question =
                std::string(kAskDetailingInvalid) + ": \r\n" + reason + ".\r\nИзменить позицию детализации?";
            // Declining the change, or cancelling the choice, leaves -1.
            idRef = platform::confirm(context_.ui, question) ? ChooseDetailingPosition(codeEsn, idRef, idP) : -1;
        }
    }
    // With a detailing list, a report without a valid position is never opened; without a list,
    // idRef is used as given.
    if (hasList && idRef == -1) return false;
    return OpenReport(false, codeEsn, otEmpty, idRef, version, idRpti);
}

bool ReportStore::ViewReport(const ReportVersionRow& row)
{
    // Viewing opens the listed version read-only, so OpenReport checks the view right and takes no
    // lock.
    return OpenReport(true, row.CODE_ESN, otEmpty, row.ID_REF, row.DATE_RPTI, row.ID_RPTI);
}

std::string ReportStore::documentFor(TReportCreationType creationType, const db::DbTimestamp& version,
                                     std::int64_t idRpti)
{
    // A loaded report opens with the imported document, or with an empty one if none was kept.
    if (creationType == otLoad) return importedDocument_.value_or(std::string());
    if (creationType == otCopy)
        return copySource_ ? ReadReportXml(copySource_->DATE_RPTI, copySource_->ID_RPTI) : std::string();
    // A new report (-1) opens empty; an existing one opens with its stored document.
    return idRpti == -1 ? std::string() : ReadReportXml(version, idRpti);
}

bool ReportStore::OpenReport(bool readOnly, const std::string& codeEsn, TReportCreationType creationType,
                             std::int64_t idRef, const db::DbTimestamp& version, std::int64_t idRpti)
{
    // Viewing and editing are checked against different access functions; a refusal returns false
    // before any transaction starts.
    const auto function = readOnly ? access::kFuncViewReport : access::kFuncFormReport;
    if (!rights_.IsAccessExist(function, codeEsn, true, -1, currentTemplateId())) return false;
    std::int64_t changedId = -1;
    bool opened = false;
    try {
        context_.WriteTransaction.start();
        bool locked = false;
        // A new report is guarded by a claim row in NEWREPORTHEADER, an existing one by a lock on
        // its stored version.
        if (!readOnly && idRpti == -1) {
            locked = LockReport(codeEsn, idRef, context_.session.FIdPeriod, currentTemplateId());
        } else if (!readOnly) {
            locked = LockReport(false, version, idRpti);
            // When the version cannot be locked, the user may open it read-only instead; declining
            // leaves it closed.
            if (!locked) readOnly = platform::confirm(context_.ui, kAskOpenReadOnly);
        }
        // Read-only opening skips the state check. An editable report opens only if its stored
        // state still matches the listed one; a changed state is shown as a warning and nothing
        // opens.
        if (readOnly || (locked && !IsReportStateChange(true, version, idRpti))) {
            OpenReportVersion(version, idRpti);
            // A new header gets the unit, session period, template and position it will be saved
            // with.
            if (headerIsNew_) {
                header_->CODE_ESN = codeEsn;
                header_->ID_P = context_.session.FIdPeriod;
                header_->ID_FT = currentTemplateId();
                header_->ID_REF = idRef;
            }
            EditorRequest request{
                readOnly, readOnly ? kCaptionViewReport : kCaptionEditReport, codeEsn, creationType, idRef,
                idRpti,   documentFor(creationType, version, idRpti)};
            // The editor runs inside the write transaction, so the lock or claim is held for as
            // long as it is open.
            runEditor(std::move(request), changedId);
            opened = true;
        }
        // Whether or not the editor ran, the claim rows are deleted and the transaction is
        // committed, which also releases the version lock.
        DeleteReportHeaders();
        commitWrite();
    } catch (...) {
        // Any error rolls back the whole opening, claim included, and is shown to the user.
        rollbackWrite();
        context_.showCurrentError();
        return false;
    }
    // If the editor saved a version, the list is read again and the saved report becomes current.
    if (changedId != -1) {
        RefreshReportList(false);
        locateReport(changedId);
    }
    return opened;
}

void ReportStore::runEditor(EditorRequest request, std::int64_t& changedId)
{
    if (!editor_) return;
    // changedId is taken only when the editor reports success and a header is still held.
    if (editor_->Execute(request) && header_) changedId = header_->ID_RPTI;
}

void ReportStore::removeClaim(const ReportVersionRow& header)
{
    // Personal mode takes no claims, so there is none to remove.
    if (context_.session.FIsPersonalMode) return;
    db::Statement remove(context_.WriteTransaction,
                         "DELETE FROM NEWREPORTHEADER WHERE CODE_ESN = :CODE_ESN AND ID_P = :ID_P AND ID_FT = :ID_FT "
                         "AND ID_REF = :ID_REF");
    remove.setText("CODE_ESN", header.CODE_ESN).setInt64("ID_P", header.ID_P).setInt64("ID_FT", header.ID_FT);
    remove.setInt64("ID_REF", header.ID_REF);
    remove.execute();
}

void ReportStore::insertHeader(ReportVersionRow& header, const std::string& reportXml)
{
    db::Statement insert(context_.WriteTransaction,
                         "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, XML, COMMENT_RPTI, "
                         "STATE, STATUS) VALUES (:ID_RPTI, :CODE_ESN, :ID_P, :ID_FT, :DATE_RPTI, :ID_REF, :XML, "
                         ":COMMENT_RPTI, 0, 0)");
    insert.setInt64("ID_RPTI", header.ID_RPTI).setText("CODE_ESN", header.CODE_ESN).setInt64("ID_P", header.ID_P);
    insert.setInt64("ID_FT", header.ID_FT)
        .setTimestamp("DATE_RPTI", header.DATE_RPTI)
        .setInt64("ID_REF", header.ID_REF);
    // An empty document or comment is stored as NULL, not as an empty value.
    if (reportXml.empty()) {
        insert.setNull("XML");
    } else {
        insert.setBlob("XML", reportXml);
    }
    if (header.COMMENT_RPTI.empty()) {
        insert.setNull("COMMENT_RPTI");
    } else {
        insert.setText("COMMENT_RPTI", header.COMMENT_RPTI);
    }
    insert.execute();
    // The in-memory row is brought in line with what the insert stored: state and status 0, and no
    // GUID, send date or ticket.
    header.STATE = 0;
    header.STATUS = 0;
    header.TAVRO_GUID.clear();
    header.DATE_SEND.reset();
    header.hasTicket = false;
}

void ReportStore::writeVersion(ReportVersionRow& saved, const std::string& reportXml,
                               const std::optional<SaveFields>& fields)
{
    // Every save gets a date later than the version it replaces; newVersionDate guarantees this
    // even when the clock has not moved.
    saved.DATE_RPTI = newVersionDate(header_->DATE_RPTI);
    if (headerIsNew_) {
        // A new report gets its ID_RPTI from the generator before its first row is inserted.
        saved.ID_RPTI = db::nextGeneratorValue(context_.WriteTransaction, "GEN_REPORTS_ID");
        insertHeader(saved, reportXml);
    } else {
        // An existing version is moved to the new date in place, together with its new document,
        // rather than added as a second row.
        db::Statement update(context_.WriteTransaction,
                             "UPDATE REPORTS R SET R.DATE_RPTI = :NEW_DATE, R.XML = :XML WHERE R.ID_RPTI = "
                             ":ID_RPTI AND R.DATE_RPTI = :OLD_DATE");
        update.setTimestamp("NEW_DATE", saved.DATE_RPTI).setBlob("XML", reportXml);
        update.setInt64("ID_RPTI", saved.ID_RPTI).setTimestamp("OLD_DATE", header_->DATE_RPTI);
        update.execute();
    }
    if (fields) {
        // Comment and status are written by a second statement, which matches the row on the new
        // date just set.
        db::Statement update(context_.WriteTransaction,
                             "UPDATE REPORTS R SET R.COMMENT_RPTI = :COMMENT_RPTI, R.STATUS = :STATUS WHERE "
                             "R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = :DATE_VERSION");
        if (fields->COMMENT_RPTI.empty()) {
            update.setNull("COMMENT_RPTI");
        } else {
            update.setText("COMMENT_RPTI", fields->COMMENT_RPTI);
        }
        update.setInt64("STATUS", fields->STATUS).setInt64("ID_RPTI", saved.ID_RPTI);
        update.setTimestamp("DATE_VERSION", saved.DATE_RPTI);
        update.execute();
        // The saved row is kept in step with the database, so SaveCurrentReport can install it as
        // header_.
        saved.COMMENT_RPTI = fields->COMMENT_RPTI;
        saved.STATUS = fields->STATUS;
    }
    // The saved report protects its attributes from now on; a claim committed here would
    // outlive a later rollback and block these attributes for good.
    if (headerIsNew_) removeClaim(saved);
}

bool ReportStore::SaveCurrentReport(const std::string& reportXml, const std::optional<SaveFields>& fields)
{
    if (!header_) return false;
    // The header as it was is kept so that a failed save can restore it, since CopyReport may have
    // replaced header_.
    const ReportVersionRow before = *header_;
    const bool wasNew = headerIsNew_;
    auto& write = context_.WriteTransaction;
    ReportVersionRow saved = before;
    try {
        // The save uses the write transaction that is already open, or starts one.
        if (!write.isActive()) write.start();
        // The savepoint bounds this save: an error undoes only its own statements, not earlier
        // work in the transaction.
        db::Statement(write, "SAVEPOINT OVIDAT_SAVE_REPORT").execute();
        try {
            // A new version under another detailing position first copies the current one there;
            // writeVersion then saves into that copy, which header_ now names.
            if (fields && fields->newVersionIdRef) CopyReport(*fields->newVersionIdRef);
            saved = *header_;
            writeVersion(saved, reportXml, fields);
            db::Statement(write, "RELEASE SAVEPOINT OVIDAT_SAVE_REPORT ONLY").execute();
        } catch (...) {
            // Nothing of this save may stay pending for a later commit.
            try {
                db::Statement(write, "ROLLBACK TO SAVEPOINT OVIDAT_SAVE_REPORT").execute();
            } catch (...) {
                // The transaction itself is gone (a lost connection): nothing is pending.
            }
            header_ = before;
            headerIsNew_ = wasNew;
            throw;
        }
        // commitRetaining commits the save while keeping the transaction open for the editor.
        write.commitRetaining();
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    // Only after the commit does the saved row become the open header and stop counting as new.
    header_ = saved;
    headerIsNew_ = false;
    // The lock record named the previous date, so it is dropped and the saved version is locked
    // again under its new date; the result of that lock is what the save returns.
    lock_.reset();
    return LockReport(true, saved.DATE_RPTI, saved.ID_RPTI);
}

db::DbTimestamp ReportStore::CopyReport(std::int64_t idRef)
{
    // Only a stored version can be copied, because a new header has no row to read.
    if (!header_ || headerIsNew_) throw Error(access::kMsgRecordNotFound);
    ReportVersionRow copy = *header_;
    const std::string reportXml = ReadReportXml(header_->DATE_RPTI, header_->ID_RPTI);
    // With idRef -1, ID_RPTI and ID_REF stay the same, making the copy a newer version of the same
    // report; any other value makes a separate report at that position with a new ID_RPTI.
    if (idRef != -1) {
        copy.ID_RPTI = db::nextGeneratorValue(context_.WriteTransaction, "GEN_REPORTS_ID");
        copy.ID_REF = idRef;
        // A source version with STATE 0 whose position changes is deleted, so the report then
        // exists only at the new position.
        if (header_->STATE == 0 && header_->ID_REF != idRef) {
            db::Statement remove(context_.WriteTransaction,
                                 "DELETE FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = :DATE_VERSION");
            remove.setInt64("ID_RPTI", header_->ID_RPTI).setTimestamp("DATE_VERSION", header_->DATE_RPTI);
            remove.execute();
        }
    }
    copy.DATE_RPTI = newVersionDate(header_->DATE_RPTI);
    insertHeader(copy, reportXml);
    // header_ now names the copy, so later saves go to it.
    header_ = copy;
    return copy.DATE_RPTI;
}

bool ReportStore::DuplicateCurrentReport(db::DbTimestamp& version, std::int64_t idRpti)
{
    try {
        context_.WriteTransaction.start();
        // A version that cannot be locked is not copied; the commit ends the transaction just
        // started.
        if (!LockReport(true, version, idRpti)) {
            commitWrite();
            return false;
        }
        OpenReportVersion(version, idRpti);
        // -1 keeps ID_RPTI, so the copy is a newer version of the same report.
        const db::DbTimestamp newDate = CopyReport(-1);
        db::Statement copy(context_.WriteTransaction,
                           "insert into COORDINATIONS (ID_RPTI, DATE_RPTI, ID_USER, STATUS) \r\nselect "
                           ":NEW_ID_REPORT, :NEW_DATE_REPORT, ID_USER, STATUS \r\nfrom COORDINATIONS t where t.id_rpti "
                           "= :ID_RPTI and t.date_rpti = :DATE_VERSION");
        // The coordination rows of the old version are copied to the new date; ID_RPTI is the same
        // for both.
        copy.setInt64("NEW_ID_REPORT", idRpti).setTimestamp("NEW_DATE_REPORT", newDate);
        copy.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
        copy.execute();
        commitWrite();
        // The caller's version is moved to the copy only after the commit.
        version = newDate;
        return true;
    } catch (...) {
        rollbackWrite();
        context_.showCurrentError();
        return false;
    }
}

}  // namespace ovidat::reports
