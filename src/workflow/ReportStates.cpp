/*
 * Moves the report current in the list between forming, coordination and coordinated inside one
 * write transaction. `ChangeStateCurrentReport` finds the right that the move needs and then locks
 * and checks the report. It hands over to `prepareTransition`, which runs the injected checks,
 * asks the user, and settles the coordination data before the new STATE is written.
 * `StoredReportVersion` gives the mandatory control read and write access to the version's STATUS
 * through the same write transaction. That is why its methods demand an active transaction.
 */
#include "workflow/ReportStates.h"

#include "access/AccessRights.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "workflow/Coordination.h"

namespace ovidat::workflow {

namespace {

// The right each user-driven move needs; 0 for a move that is not offered.
access::AccessFunction transitionRight(int from, int to)
{
    // For example, 2 to 1 needs the right of sending to coordination. A move from or to states 3
    // to 5 gets 0 and is refused.
    if (to == 1 && (from == 0 || from == 2)) return access::kFuncToCoordination;
    if (to == 0 && (from == 1 || from == 2)) return access::kFuncToForming;
    if (to == 2 && (from == 0 || from == 1)) return access::kFuncToCoordinated;
    return static_cast<access::AccessFunction>(0);
}

}  // namespace

std::string ReportStateText(int state)
{
    switch (state) {
        case 0:
            return "Формирование";
        case 1:
            return "Согласование";
        case 2:
            return "Согласован";
        case 3:
            return "Отправлен";
        case 4:
            return "Принят";
        case 5:
            return "Не принят";
        default:
            return {};
    }
}

ReportStates::ReportStates(reports::ReportStore& store, Coordination& coordination, ReportChecks checks)
    : store_(store), coordination_(coordination), checks_(std::move(checks))
{
}

bool ReportStates::ChangeStateCurrentReport(int newState)
{
    const reports::ReportVersionRow* current = store_.currentReport();
    // No current report, or a move to the state it already has, writes nothing.
    if (!current || current->STATE == newState) return false;
    // The row is copied before the transaction, so the later steps all work on the values read
    // here.
    const reports::ReportVersionRow report = *current;
    const auto right = transitionRight(report.STATE, newState);
    if (right == 0) return false;
    auto& context = store_.context();
    try {
        context.WriteTransaction.start();
        // The move is refused and rolled back when the row cannot be locked, when
        // `IsReportStateChange` returns true, or when the user lacks the right for the unit and
        // the current template.
        if (!store_.LockReport(true, report.DATE_RPTI, report.ID_RPTI) ||
            store_.IsReportStateChange(true, report.DATE_RPTI, report.ID_RPTI) ||
            !store_.rights().IsAccessExist(right, report.CODE_ESN, true, -1, store_.currentTemplateId())) {
            store_.rollbackWrite();
            return false;
        }
        if (prepareTransition(report, newState) == Outcome::Stop) {
            // The state stays; what the checks wrote (the control status the mandatory
            // control just set) is kept.
            store_.commitWrite();
            return false;
        }
        store_.SetReportField("STATE", std::int64_t{newState}, report.DATE_RPTI, report.ID_RPTI);
        store_.commitWrite();
        return true;
    } catch (...) {
        store_.rollbackWrite();
        context.showCurrentError();
        return false;
    }
}

bool ReportStates::runChecks(const reports::ReportVersionRow& report)
{
    // Without checks every report passes; otherwise they get the report's stored document read by
    // its version.
    if (!checks_) return true;
    return checks_(report, store_.ReadReportXml(report.DATE_RPTI, report.ID_RPTI));
}

ReportStates::Outcome ReportStates::prepareTransition(const reports::ReportVersionRow& report, int newState)
{
    const int from = report.STATE;
    // A return to forming, and the step back from 2 to 1, are written without checks or questions.
    if (newState == 0 || (from == 2 && newState == 1)) return Outcome::Write;
    if (!runChecks(report)) return Outcome::Stop;
    auto& ui = store_.context().ui;
    // Skipping coordination from 0 straight to 2 needs the user's explicit Yes.
    if (from == 0 && newState == 2) {
        if (ui.ask(platform::messageBoxText(kAskForceFromForming), platform::kCaptionWarning, platform::Buttons::YesNo,
                   platform::MessageIcon::Warning) != platform::Answer::Yes)
            return Outcome::Stop;
    }
    // Leaving forming, for 1 or for 2, first clears the coordinated data. If clearing fails, the
    // move stops.
    if (from == 0) {
        return coordination_.ClearCoordinatedDataForReport(true, report.DATE_RPTI, report.ID_RPTI) ? Outcome::Write
                                                                                                   : Outcome::Stop;
    }
    // The only move left is 1 to 2, allowed only when the coordinating data shows the report
    // agreed.
    const bool agreed = coordination_.CheckCoordinatingData(report.CODE_ESN, true, report.DATE_RPTI, report.ID_RPTI,
                                                            store_.currentTemplateId());
    return agreed ? Outcome::Write : Outcome::Stop;
}

StoredReportVersion::StoredReportVersion(reports::ReportStore& store, const reports::ReportVersionRow& report, std::string reportXml,
                                         const templates::TemplateDocument& templateDocument)
    : controls::ReportDocumentVersion(
          std::move(reportXml), templateDocument,
          controls::ReportVersionInfo{report.ID_REF, report.DATE_RPTI, report.CODE_ESN, report.ID_P}),
      store_(store),
      idRpti_(report.ID_RPTI),
      version_(report.DATE_RPTI)
{
}

// Fails with the report-locked message when there is no write transaction or the version's row
// cannot be locked. A missing row raises the not-found message. STATUS is the first column.
int StoredReportVersion::ReadStatus()
{
    auto& write = store_.context().WriteTransaction;
    if (!write.isActive() || !store_.LockReport(false, version_, idRpti_)) throw Error(reports::kMsgReportLocked);
    db::Statement query(write,
                        "SELECT R.STATUS FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = "
                        ":DATE_VERSION");
    query.setInt64("ID_RPTI", idRpti_).setTimestamp("DATE_VERSION", version_);
    auto rows = query.open();
    if (!rows.next()) throw Error(access::kMsgRecordNotFound);
    return static_cast<int>(rows.int64(0U));
}

// Checks only that a transaction is active; the row lock is the caller's, taken for example
// through `ReadStatus`.
void StoredReportVersion::WriteStatus(int status)
{
    if (!store_.context().WriteTransaction.isActive()) throw Error(reports::kMsgReportLocked);
    store_.SetReportField("STATUS", std::int64_t{status}, version_, idRpti_);
}

}  // namespace ovidat::workflow
