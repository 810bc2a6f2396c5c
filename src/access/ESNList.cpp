/*
 * Keeps the reporting-unit list (ESN_LIST without the kAllUnits row) for a window, and does its
 * lookups and maintenance. Reads go through context_.reader(). An edit or delete opens a
 * WriteTransactionGuard and re-reads the unit WITH LOCK through lockedUnit. It then writes through
 * post or a DELETE, commits, and only afterwards re-reads ESNListQuery_ with the focus on the
 * changed code. The maintenance methods show their errors through context_.showCurrentError and
 * return false. CheckNotEmptyESNList raises instead.
 */
#include "access/ESNList.h"

#include "access/AccessDialogs.h"
#include "access/AccessRights.h"
#include "access/AccessSql.h"
#include "access/ESNAttr.h"
#include "platform/IErrorReporter.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::access {

namespace {

// WITH LOCK takes a row lock in the write transaction that lasts until that transaction ends. The
// statement is shared by LockESNListRecord and lockedUnit.
constexpr const char* kLockSql = "SELECT E.* FROM ESN_LIST E WHERE E.CODE_ESN = :CODE_ESN WITH LOCK";

ESNRecord readUnit(db::ResultSet& rows)
{
    return ESNRecord{rows.text("CODE_ESN"), rows.text("NAME")};
}

}  // namespace

// Edit and delete need a writable, non-empty list, and refresh depends only on personalMode.
// Example: readOnly false, listEmpty true and personalMode false give add and refresh only.
ESNListCommands ESNListCommandState(bool readOnly, bool listEmpty, bool personalMode)
{
    return ESNListCommands{!readOnly, !readOnly && !listEmpty, !readOnly && !listEmpty, !personalMode};
}

ESNList::ESNList(AccessContext& context, AccessRights& rights, IESNAttrDialog& dialog)
    : context_(context), rights_(rights), dialog_(dialog)
{
}

void ESNList::RefreshESNList(const std::string& codeEsn, bool firstOnly)
{
    if (!context_.connected()) return;
    // Binding kAllUnits to the <> filter keeps the seed row out. FIRST 1 serves
    // CheckNotEmptyESNList, which only needs to know whether any unit exists.
    const std::string sql = std::string("SELECT ") + (firstOnly ? "FIRST 1 " : "") +
                            "E.* FROM ESN_LIST E WHERE E.CODE_ESN <> :CODE_ESN ORDER BY E.CODE_ESN";
    db::Statement query(context_.reader(), sql);
    query.setText("CODE_ESN", kAllUnits);
    auto rows = query.open();
    std::vector<ESNRecord> units;
    while (rows.next()) units.push_back(readUnit(rows));
    ESNListQuery_.open(std::move(units));
    // open puts the focus on the first row; when the code is not in the list, locate leaves it
    // there.
    if (!codeEsn.empty()) ESNListQuery_.locate([&](const ESNRecord& unit) { return unit.CODE_ESN == codeEsn; });
}

void ESNList::CheckNotEmptyESNList()
{
    if (!context_.connected()) return;
    bool empty = ESNListQuery_.empty();
    // An open list decides as it stands. A closed one is probed with a one-row read and then
    // closed again, so the window's list stays closed.
    if (!ESNListQuery_.active()) {
        RefreshESNList({}, true);
        empty = ESNListQuery_.empty();
        ESNListQuery_.close();
    }
    if (empty) throw Error(kMsgESNListEmpty);
}

std::string ESNList::GetNameESNByCode(const std::string& codeEsn)
{
    if (!context_.connected() || codeEsn == kAllUnits) return {};
    db::Statement query(context_.reader(), "SELECT E.NAME FROM ESN_LIST E WHERE E.CODE_ESN = :CODE_ESN");
    query.setText("CODE_ESN", codeEsn);
    auto rows = query.open();
    return rows.next() ? rows.text("NAME") : std::string();
}

bool ESNList::LockESNListRecord(const std::string& codeEsn)
{
    db::Statement lock(context_.WriteTransaction, kLockSql);
    lock.setText("CODE_ESN", codeEsn);
    auto rows = lock.open();
    return rows.next();
}

ESNRecord ESNList::lockedUnit(const std::string& codeEsn)
{
    db::Statement lock(context_.WriteTransaction, kLockSql);
    lock.setText("CODE_ESN", codeEsn);
    auto rows = lock.open();
    // The seed code is treated as not found, so it cannot be edited or deleted here. The list is
    // re-read, focused on the code, before raising, so a unit removed elsewhere drops out of the
    // window.
    if (codeEsn == kAllUnits || !rows.next()) {
        RefreshESNList(codeEsn);
        throw Error(kMsgRecordNotFound);
    }
    return readUnit(rows);
}

void ESNList::post(const ESNRecord& record, const std::string& oldCode)
{
    if (!IsCodeESNComplete(record.CODE_ESN)) throw Error(CodeESNHint());
    // Keying the update by the old code lets the dialog change the code itself.
    const char* sql = oldCode.empty()
                          ? "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (:CODE_ESN, :NAME)"
                          : "UPDATE ESN_LIST SET CODE_ESN = :CODE_ESN, NAME = :NAME WHERE CODE_ESN = :OLD_CODE_ESN";
    db::Statement statement(context_.WriteTransaction, sql);
    statement.setText("CODE_ESN", record.CODE_ESN);
    setTextOrNull(statement, "NAME", CleanESNName(record.NAME));
    if (!oldCode.empty()) statement.setText("OLD_CODE_ESN", oldCode);
    statement.execute();
}

bool ESNList::EditESNListByCodeESN(const std::string& codeEsn)
{
    if (!context_.connected()) return false;
    if (!rights_.IsAccessExist(kFuncMaintainUnits, {}, true)) return false;
    ESNRecord record;
    try {
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        if (!codeEsn.empty()) record = lockedUnit(codeEsn);
        // A cancelled dialog still commits, which ends the transaction that holds the row lock;
        // nothing has been written at that point.
        if (!dialog_.Execute(record)) {
            guard.commit();
            return false;
        }
        post(record, codeEsn);
        guard.commit();
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    // The focus goes to the stored code, which after an edit may differ from codeEsn.
    refreshAfterChange(record.CODE_ESN);
    return true;
}

bool ESNList::DeleteESNListById(const std::string& codeEsn)
{
    if (!context_.connected()) return false;
    if (!rights_.IsAccessExist(kFuncMaintainUnits, {}, true)) return false;
    if (!platform::confirm(context_.ui, kAskDeleteESN)) return false;
    try {
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        lockedUnit(codeEsn);
        db::Statement remove(context_.WriteTransaction, "DELETE FROM ESN_LIST WHERE CODE_ESN = :OLD_CODE_ESN");
        remove.setText("OLD_CODE_ESN", codeEsn);
        remove.execute();
        guard.commit();
    } catch (const std::exception& error) {
        // Deleting a unit that reports still reference fails on the foreign key, and that case
        // gets its own message.
        if (isForeignKeyViolation(error)) {
            platform::showError(context_.ui, kMsgESNHasReports);
        } else {
            context_.showCurrentError();
        }
        return false;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    refreshAfterChange({});
    return true;
}

void ESNList::refreshAfterChange(const std::string& codeEsn)
{
    // The change is already committed, so a failed re-read is only shown and the caller still gets
    // true.
    try {
        RefreshESNList(codeEsn);
    } catch (...) {
        context_.showCurrentError();
    }
}

bool ESNList::IsReadOnly()
{
    return !rights_.IsAccessExist(kFuncMaintainUnits, {}, false);
}

}  // namespace ovidat::access
