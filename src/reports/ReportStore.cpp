/*
 * Keeps the report list of the current template, the history of the current report, and the one
 * report version open for editing. It reads, locks, changes and deletes rows of REPORTS and
 * NEWREPORTHEADER. Reads go through context_.reader(), and changes go through
 * context_.WriteTransaction. commitWrite and rollbackWrite end that transaction and drop the
 * remembered lock_ and header_, so neither outlives its transaction. LockReport records in lock_
 * which version it locked, so a repeat call in the same transaction returns at once. The list is
 * read with every version and cut down by keepLatestVersions to the latest version of each report.
 */
#include "reports/ReportStore.h"

#include <array>
#include <chrono>
#include <ctime>
#include <set>
#include <string_view>
#include <unordered_map>

#include "access/AccessRights.h"
#include "platform/IErrorReporter.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "reports/TemplateList.h"

namespace ovidat::reports {

namespace {

// One version of a report; ID_RPTI and DATE_RPTI together name its row.
constexpr const char* kVersionSql =
    "SELECT R.* FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = :DATE_VERSION";

ReportVersionRow readHeader(db::ResultSet& rows, bool withName)
{
    ReportVersionRow header;
    header.ID_RPTI = rows.int64("ID_RPTI");
    header.CODE_ESN = rows.text("CODE_ESN");
    header.ID_P = rows.int64("ID_P");
    header.ID_FT = rows.int64("ID_FT");
    header.DATE_RPTI = rows.timestamp("DATE_RPTI");
    // A NULL position is read as -1, the value the store uses elsewhere for none.
    header.ID_REF = rows.isNull("ID_REF") ? -1 : rows.int64("ID_REF");
    header.COMMENT_RPTI = rows.text("COMMENT_RPTI");
    header.TAVRO_GUID = rows.text("TAVRO_GUID");
    if (!rows.isNull("DATE_SEND")) header.DATE_SEND = rows.timestamp("DATE_SEND");
    header.STATE = static_cast<int>(rows.int64("STATE"));
    header.STATUS = static_cast<int>(rows.int64("STATUS"));
    // Only whether a ticket exists is kept, not its bytes.
    header.hasTicket = !rows.isNull("XML_TICKET");
    // NAME is read only when the caller asks for it.
    if (withName) header.NAME = rows.text("NAME");
    return header;
}

bool dateLess(const db::DbTimestamp& a, const db::DbTimestamp& b)
{
    // Fields are placed year first, so the array comparison is chronological, down to fractions.
    const std::array<int, 7> left{a.year, a.month, a.day, a.hours, a.minutes, a.seconds, a.fractions};
    const std::array<int, 7> right{b.year, b.month, b.day, b.hours, b.minutes, b.seconds, b.fractions};
    return left < right;
}

// A row of the report list query, read by position (the column order of kReportsSql).
ReportVersionRow readListRow(const db::ResultSet& rows)
{
    ReportVersionRow row;
    // Positions follow the column list of kReportsSql; a change to one needs the same change in
    // the other.
    row.ID_RPTI = rows.int64(0u);
    row.CODE_ESN = rows.text(1u);
    row.ID_P = rows.int64(2u);
    row.ID_FT = rows.int64(3u);
    row.DATE_RPTI = rows.timestamp(4u);
    // kReportsSql selects only rows with a position, so no NULL check is needed here.
    row.ID_REF = rows.int64(5u);
    row.COMMENT_RPTI = rows.text(6u);
    row.TAVRO_GUID = rows.text(7u);
    row.hasTicket = !rows.isNull(8u);
    if (!rows.isNull(9u)) row.DATE_SEND = rows.timestamp(9u);
    row.STATE = static_cast<int>(rows.int64(10u));
    row.STATUS = static_cast<int>(rows.int64(11u));
    return row;
}

// The database compares unit codes without trailing blanks; so does the grouping here.
std::string_view unitKey(const std::string& code)
{
    std::string_view key(code);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    return key;
}

// Identifies a report apart from its versions. unit is a view into a row's CODE_ESN and is valid
// only while that row stays in place.
struct ReportKey {
    std::string_view unit;
    std::int64_t period;
    std::int64_t detailing;
    bool operator==(const ReportKey&) const = default;
};

struct ReportKeyHash {
    std::size_t operator()(const ReportKey& key) const
    {
        std::size_t hash = std::hash<std::string_view>{}(key.unit);
        hash = hash * 1000003u ^ std::hash<std::int64_t>{}(key.period);
        return hash * 1000003u ^ std::hash<std::int64_t>{}(key.detailing);
    }
};

// Keeps, in their order, the rows whose DATE_RPTI is the latest of their report (unit,
// period and detailing position of the one template); versions with equal latest dates all stay.
void keepLatestVersions(std::vector<ReportVersionRow>& rows)
{
    std::unordered_map<ReportKey, db::DbTimestamp, ReportKeyHash> latest;
    latest.reserve(rows.size());
    for (const ReportVersionRow& row : rows) {
        // The first row of a report seeds its latest date; a later row replaces that date only
        // when it is strictly later.
        auto [it, inserted] = latest.try_emplace(ReportKey{unitKey(row.CODE_ESN), row.ID_P, row.ID_REF}, row.DATE_RPTI);
        if (!inserted && dateLess(it->second, row.DATE_RPTI)) it->second = row.DATE_RPTI;
    }
    std::vector<bool> keep(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row stays when its date equals the latest of its report, so two versions sharing that
        // date both stay.
        keep[i] = latest.at(ReportKey{unitKey(rows[i].CODE_ESN), rows[i].ID_P, rows[i].ID_REF}) == rows[i].DATE_RPTI;
    }
    latest.clear();  // its keys point into the rows about to move
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Kept rows move forward in their original order; for example, keep flags 1,0,1 move row 2
        // into slot 1, and the vector is cut to 2.
        if (keep[i] && kept != i) rows[kept] = std::move(rows[i]);
        if (keep[i]) ++kept;
    }
    rows.resize(kept);
}

// The unit names from ESN_LIST; a unit missing there keeps an empty name.
void addUnitNames(db::Transaction& reader, std::vector<ReportVersionRow>& reports)
{
    // An empty list needs no unit query.
    if (reports.empty()) return;
    db::Statement query(reader, "select E.CODE_ESN, E.NAME from ESN_LIST E");
    auto rows = query.open();
    std::vector<std::pair<std::string, std::string>> units;
    while (rows.next()) units.emplace_back(rows.text(0u), rows.text(1u));
    std::unordered_map<std::string_view, const std::string*> names;
    names.reserve(units.size());
    // When two codes give the same key, the first unit read wins, because emplace keeps the
    // existing entry.
    for (const auto& [code, name] : units) names.emplace(unitKey(code), &name);
    for (ReportVersionRow& report : reports) {
        const auto found = names.find(unitKey(report.CODE_ESN));
        if (found != names.end()) report.NAME = *found->second;
    }
}

}  // namespace

// Every version of the template's reports with a detailing position, without the report
// documents; RefreshReportList keeps the latest version(s) of each report and adds the
// unit names. Column order is the one readListRow expects.
const char* const ReportStore::kReportsSql =
    "select R.ID_RPTI, R.CODE_ESN, R.ID_P, R.ID_FT, R.DATE_RPTI, R.ID_REF, R.COMMENT_RPTI, R.TAVRO_GUID, "
    "R.XML_TICKET, R.DATE_SEND, R.STATE, R.STATUS from REPORTS R where R.ID_FT = :ID_FT AND R.ID_REF IS NOT NULL";

// The current local time as a DbTimestamp whose fractions are ten-thousandths of a second: 123 ms
// becomes fractions 1230.
db::DbTimestamp LocalNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // localtime_r is the POSIX reentrant form, so no shared static buffer is used.
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900,         local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            static_cast<int>(millis) * 10};
}

// A default-constructed timestamp names no particular version; lockVersion and DeleteReport then
// act on every version of the report.
bool isZeroDate(const db::DbTimestamp& date)
{
    return date == db::DbTimestamp{};
}

std::string ReportColumnName(const std::string& column)
{
    // Only these column names pass, so GetReportField and SetReportField never put any other text
    // into their SQL.
    static const std::array<const char*, 13> kColumns{
        "ID_RPTI",      "CODE_ESN",   "ID_P",       "ID_FT",     "DATE_RPTI", "ID_REF", "XML",
        "COMMENT_RPTI", "TAVRO_GUID", "XML_TICKET", "DATE_SEND", "STATE",     "STATUS"};
    std::string upper = column;
    for (char& c : upper) {
        // Only ASCII letters are raised, so "state" matches STATE, while any text not in the list
        // returns empty.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const char* known : kColumns) {
        if (upper == known) return upper;
    }
    return {};
}

std::vector<ReportVersionRow> ReadLatestReports(db::Transaction& reader, std::int64_t idFt)
{
    std::vector<ReportVersionRow> reports;
    db::Statement query(reader, ReportStore::kReportsSql);
    query.setInt64("ID_FT", idFt);
    auto rows = query.open();
    while (rows.next()) reports.push_back(readListRow(rows));
    // Every version is read, then cut down to the latest of each report before the names are
    // added.
    keepLatestVersions(reports);
    addUnitNames(reader, reports);
    return reports;
}

// A lighter form of the list: identity, date, position and state only, with no unit names.
std::vector<ReportVersionRow> ReadLatestReportStates(db::Transaction& reader, std::int64_t idFt)
{
    std::vector<ReportVersionRow> reports;
    db::Statement query(reader,
                        "select R.ID_RPTI, R.CODE_ESN, R.ID_P, R.DATE_RPTI, R.ID_REF, R.STATE from REPORTS R "
                        "where R.ID_FT = :ID_FT AND R.ID_REF IS NOT NULL");
    query.setInt64("ID_FT", idFt);
    auto rows = query.open();
    while (rows.next()) {
        ReportVersionRow row;
        row.ID_RPTI = rows.int64(0u);
        row.CODE_ESN = rows.text(1u);
        row.ID_P = rows.int64(2u);
        // ID_FT is not selected, since every row has the one asked for.
        row.ID_FT = idFt;
        row.DATE_RPTI = rows.timestamp(3u);
        row.ID_REF = rows.int64(4u);
        row.STATE = static_cast<int>(rows.int64(5u));
        reports.push_back(std::move(row));
    }
    keepLatestVersions(reports);
    return reports;
}

// clock_ starts as the local clock; newVersionDate reads the time through it.
ReportStore::ReportStore(access::AccessContext& context, access::AccessRights& rights, TemplateList& templates)
    : context_(context), rights_(rights), templates_(templates), clock_(&LocalNow)
{
}

ReportStore::~ReportStore() = default;

std::int64_t ReportStore::currentTemplateId() const
{
    return templates_.currentId();
}

void ReportStore::RefreshReportList(bool restorePosition)
{
    // The position is remembered by ID_RPTI, because a row index means nothing once the list is
    // read again.
    const std::int64_t keep = restorePosition && currentReport() ? currentReport()->ID_RPTI : -1;
    reports_.clear();
    // Index 0 makes the first row current, or none when the list is empty.
    currentReport_ = 0;
    // Without a connection the list stays empty.
    if (!context_.connected()) return;
    reports_ = ReadLatestReports(context_.reader(), currentTemplateId());
    if (keep != -1) locateReport(keep);
}

void ReportStore::RefreshHistoryReport(bool restorePosition)
{
    (void)restorePosition;  // the history is shown newest first; the window keeps its own focus
    history_.clear();
    const ReportVersionRow* current = currentReport();
    // Without a current report the history stays empty.
    if (!context_.connected() || !current) return;
    db::Statement query(context_.reader(),
                        "SELECT R.* FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI ORDER BY R.DATE_RPTI DESC");
    query.setInt64("ID_RPTI", current->ID_RPTI);
    auto rows = query.open();
    while (rows.next()) history_.push_back(readHeader(rows, false));
}

const ReportVersionRow* ReportStore::currentReport() const
{
    // An index at or past the end, as after an empty refresh, gives null.
    return currentReport_ < reports_.size() ? &reports_[currentReport_] : nullptr;
}

bool ReportStore::locateReport(std::int64_t idRpti)
{
    // When the report is not in the list, the current row is left as it was and false is returned.
    for (std::size_t i = 0; i < reports_.size(); ++i) {
        if (reports_[i].ID_RPTI != idRpti) continue;
        currentReport_ = i;
        return true;
    }
    return false;
}

void ReportStore::setIdPeriod(std::int64_t idPeriod)
{
    // The list depends on the period, so it is read again right away.
    context_.session.FIdPeriod = idPeriod;
    RefreshReportList(true);
}

bool ReportStore::LoadedFTByID(std::int64_t idFT) const
{
    // -1 stands for no template and is never looked up.
    return idFT != -1 && templates_.LoadedFTByID(idFT);
}

bool ReportStore::IsTemplateExists(std::int64_t idFT)
{
    db::Statement query(context_.reader(), "SELECT 1 FROM FORM_TEMPLATE WHERE ID_FT = :ID_FT");
    query.setInt64("ID_FT", idFT);
    auto rows = query.open();
    return rows.next();
}

bool ReportStore::IsUniqueReport(const std::string& codeEsn, bool show, std::int64_t idRef, std::int64_t idP,
                                 std::int64_t idFT)
{
    try {
        db::Statement query(context_.reader(),
                            "SELECT FIRST 1 R.ID_RPTI FROM REPORTS R WHERE R.CODE_ESN = :CODE_ESN AND R.ID_P = :ID_P "
                            "AND R.ID_FT = :ID_FT AND R.ID_REF = :ID_REF");
        query.setText("CODE_ESN", codeEsn).setInt64("ID_P", idP).setInt64("ID_FT", idFT).setInt64("ID_REF", idRef);
        auto rows = query.open();
        // If no row has the same unit, period, template and position, the combination is free.
        if (!rows.next()) return true;
        if (show) platform::showInformation(context_.ui, kMsgNotUnique);
        return false;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
}

bool ReportStore::lockVersion(const db::DbTimestamp& version, std::int64_t idRpti)
{
    // A default date locks every version of the report; any other date locks just the named one.
    const bool allVersions = isZeroDate(version);
    db::Statement lock(context_.WriteTransaction,
                       allVersions ? "select r.* from reports r where r.id_rpti = :ID_RPTI WITH LOCK"
                                   : "SELECT R.* FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = "
                                     ":DATE_VERSION WITH LOCK");
    lock.setInt64("ID_RPTI", idRpti);
    if (!allVersions) lock.setTimestamp("DATE_VERSION", version);
    auto rows = lock.open();
    // The rows are fetched to the end so that each one is locked. An error while locking
    // propagates and LockReport turns it into false.
    while (rows.next()) {
    }
    return true;
}

bool ReportStore::LockReport(bool showMessage, const db::DbTimestamp& version, std::int64_t idRpti)
{
    // A lock already held in the active transaction on the same report covers this request when it
    // names the same version or all versions.
    if (lock_ && context_.WriteTransaction.isActive() && lock_->idRpti == idRpti &&
        (lock_->version == version || isZeroDate(lock_->version)))
        return true;
    try {
        // The lock lasts as long as the write transaction, which is started here if needed.
        if (!context_.WriteTransaction.isActive()) context_.WriteTransaction.start();
        lockVersion(version, idRpti);
        lock_ = LockedVersion{idRpti, version};
        return true;
    } catch (...) {
        // On failure nothing counts as locked, so the next call tries again.
        lock_.reset();
        if (showMessage) platform::showInformation(context_.ui, kMsgReportLocked);
        return false;
    }
}

bool ReportStore::LockReport(const std::string& codeEsn, std::int64_t idRef, std::int64_t idP, std::int64_t idFT)
{
    // Personal mode takes no claim and reports success.
    if (context_.session.FIsPersonalMode) return true;
    // The claim is a row for the unit, period, template and position; selecting it with lock then
    // holds it until the transaction ends.
    db::Statement insert(context_.WriteTransaction,
                         "insert into NEWREPORTHEADER (CODE_ESN, ID_P, ID_FT, ID_REF) values (:CODE_ESN, :ID_P, "
                         ":ID_FT, :ID_REF)");
    insert.setText("CODE_ESN", codeEsn).setInt64("ID_P", idP).setInt64("ID_FT", idFT).setInt64("ID_REF", idRef);
    insert.execute();
    db::Statement lock(context_.WriteTransaction,
                       "select * from NewReportHeader NRH where ID_FT = :ID_FT and ID_P = :ID_P and ID_REF = :ID_REF "
                       "and CODE_ESN = :CODE_ESN with lock");
    lock.setText("CODE_ESN", codeEsn).setInt64("ID_P", idP).setInt64("ID_FT", idFT).setInt64("ID_REF", idRef);
    auto rows = lock.open();
    // True when the claimed row can be read back under the lock.
    return rows.next();
}

void ReportStore::DeleteReportHeaders()
{
    // The delete has no condition; it runs in OpenReport just before the commit.
    db::Statement remove(context_.WriteTransaction, "DELETE FROM NEWREPORTHEADER ");
    remove.execute();
}

bool ReportStore::LockTemplate(bool withReports, std::int64_t idFT)
{
    try {
        // Each statement is read to its end so that all its rows are locked.
        const auto lockAll = [&](const char* sql) {
            db::Statement lock(context_.WriteTransaction, sql);
            lock.setInt64("ID_FT", idFT);
            auto rows = lock.open();
            while (rows.next()) {
            }
        };
        if (withReports) {
            // Reports and claims on the template are locked before the template row itself.
            lockAll("select * from Reports R where R.id_ft = :ID_FT with lock");
            lockAll("select * from NewReportHeader NRH where NRH.id_ft = :ID_FT with lock");
        }
        lockAll("select * from Form_Template F where F.id_ft = :ID_FT with lock");
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

void ReportStore::OpenReportVersion(const db::DbTimestamp& version, std::int64_t idRpti)
{
    // An open header is kept as it is; forgetWriteState must clear it before another version can
    // be opened.
    if (header_) return;
    // -1 opens a blank new header, which OpenReport fills in and the first save inserts.
    if (idRpti == -1) {
        header_ = ReportVersionRow{};
        headerIsNew_ = true;
        return;
    }
    db::Statement query(context_.WriteTransaction, kVersionSql);
    query.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
    auto rows = query.open();
    // A version gone from the database makes the list refresh before the error is raised.
    if (!rows.next()) {
        RefreshReportList(true);
        throw Error(access::kMsgRecordNotFound);
    }
    header_ = readHeader(rows, false);
    headerIsNew_ = false;
}

std::optional<std::string> ReportStore::GetReportField(const std::string& column, const db::DbTimestamp& version,
                                                       std::int64_t idRpti)
{
    try {
        const std::string name = ReportColumnName(column);
        if (name.empty()) throw Error("Неизвестное поле отчета: " + column);
        db::Statement query(context_.reader(), "SELECT R." + name +
                                                   " FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = "
                                                   ":DATE_VERSION");
        query.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
        auto rows = query.open();
        // A missing row and a NULL value both give nothing.
        if (!rows.next() || rows.isNull(0U)) return std::nullopt;
        // Every column, whatever its type, is returned as text.
        return rows.text(0U);
    } catch (...) {
        context_.showCurrentError();
        return std::nullopt;
    }
}

void ReportStore::SetReportField(const std::string& column, const ReportFieldValue& value,
                                 const db::DbTimestamp& version, std::int64_t idRpti)
{
    // A report not yet stored has no row to update.
    if (idRpti == -1) return;
    // started records whether this call owns the transaction. Only then does it commit, roll back
    // and show errors; otherwise errors go back to the caller.
    const bool started = !context_.WriteTransaction.isActive();
    try {
        const std::string name = ReportColumnName(column);
        // The key columns are refused, so a field update never changes which version a row is.
        if (name.empty() || name == "ID_RPTI" || name == "DATE_RPTI") throw Error("Неизвестное поле отчета: " + column);
        if (started) context_.WriteTransaction.start();
        // A version that cannot be locked is left unchanged, without a message.
        if (LockReport(false, version, idRpti)) {
            db::Statement update(context_.WriteTransaction, "UPDATE REPORTS R SET R." + name +
                                                                " = :VALUE WHERE R.ID_RPTI = :ID_RPTI AND "
                                                                "R.DATE_RPTI = :DATE_VERSION");
            // Numbers and texts are each bound with their own type.
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                update.setInt64("VALUE", *number);
            } else {
                update.setText("VALUE", std::get<std::string>(value));
            }
            update.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
            update.execute();
            // When the updated version is the open one, its STATE or STATUS in memory follows the
            // new value.
            if (header_ && header_->ID_RPTI == idRpti && header_->DATE_RPTI == version) {
                if (name == "STATE") header_->STATE = static_cast<int>(std::get<std::int64_t>(value));
                if (name == "STATUS") header_->STATUS = static_cast<int>(std::get<std::int64_t>(value));
            }
        }
        if (started) commitWrite();
    } catch (...) {
        if (!started) throw;
        rollbackWrite();
        context_.showCurrentError();
    }
}

int ReportStore::GetReportState(const db::DbTimestamp& version, std::int64_t idRpti)
{
    const auto state = GetReportField("STATE", version, idRpti);
    // Gives -1 when the version or its STATE is missing, or when the read failed.
    return state ? std::stoi(*state) : -1;
}

bool ReportStore::IsReportChecked(const db::DbTimestamp& version, std::int64_t idRpti)
{
    const auto status = GetReportField("STATUS", version, idRpti);
    // Checked means STATUS read back as the text "1"; NULL, or a missing row, counts as unchecked.
    return status && *status == "1";
}

bool ReportStore::IsReportStateChange(bool show, const db::DbTimestamp& version, std::int64_t idRpti)
{
    // A new report has no stored state to compare.
    if (idRpti == -1) return false;
    int listed = -1;
    for (const auto& row : reports_) {
        // The state the user saw in the list; -1 when the report is not listed, which differs from
        // any stored state unless that is -1 too.
        if (row.ID_RPTI == idRpti) listed = row.STATE;
    }
    const int stored = GetReportState(version, idRpti);
    bool changed = stored != listed;
    // In personal mode, a listed state of 5 against a stored 0 is not counted as a change.
    if (changed && context_.session.FIsPersonalMode && listed == 5 && stored == 0) changed = false;
    if (changed && show) platform::showWarning(context_.ui, kMsgStateChanged);
    return changed;
}

std::string ReportStore::ReadReportXml(const db::DbTimestamp& version, std::int64_t idRpti)
{
    // Inside an active write transaction, the read sees that transaction's own uncommitted rows,
    // such as a version just inserted.
    db::Transaction& transaction = context_.WriteTransaction.isActive() ? context_.WriteTransaction : context_.reader();
    db::Statement query(transaction,
                        "SELECT R.XML FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND R.DATE_RPTI = "
                        ":DATE_VERSION");
    query.setInt64("ID_RPTI", idRpti).setTimestamp("DATE_VERSION", version);
    auto rows = query.open();
    // A missing version gives an empty document.
    return rows.next() ? rows.blob(0U) : std::string();
}

bool ReportStore::DeleteReport(const db::DbTimestamp& version, std::int64_t idRpti)
{
    const ReportVersionRow* current = currentReport();
    const std::string unit = current ? current->CODE_ESN : std::string();
    // Deleting needs the right to form reports for the current unit; with no current row, the unit
    // is empty.
    if (!rights_.IsAccessExist(access::kFuncFormReport, unit, true, -1, currentTemplateId())) return false;
    // A report with state 3 gets a warning first, but the deletion goes on.
    if (current && current->STATE == 3) platform::showWarning(context_.ui, kWarnDeleteSent);
    const bool oneVersion = !isZeroDate(version);
    bool deleted = false;
    try {
        context_.WriteTransaction.start();
        // Any open header is dropped, since the version it names may be deleted.
        header_.reset();
        if (LockReport(true, version, idRpti)) {
            db::Statement select(context_.WriteTransaction,
                                 oneVersion ? "SELECT COUNT(*) FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI AND "
                                              "R.DATE_RPTI = :DATE_VERSION"
                                            : "SELECT COUNT(*) FROM REPORTS R WHERE R.ID_RPTI = :ID_RPTI");
            select.setInt64("ID_RPTI", idRpti);
            if (oneVersion) select.setTimestamp("DATE_VERSION", version);
            auto rows = select.open();
            // The count is taken before asking, so a version removed in the meantime is reported
            // as not found after the user agrees.
            const std::int64_t found = rows.next() ? rows.int64(0U) : 0;
            if (platform::confirm(context_.ui, oneVersion ? kAskDeleteVersion : kAskDeleteAllVersions)) {
                if (found == 0) throw Error(access::kMsgRecordNotFound);
                db::Statement remove(context_.WriteTransaction,
                                     oneVersion ? "DELETE FROM REPORTS R WHERE R.ID_RPTI = :OLD_ID_RPTI AND "
                                                  "R.DATE_RPTI = :OLD_DATE_RPTI"
                                                : "DELETE FROM REPORTS R WHERE R.ID_RPTI = :OLD_ID_RPTI");
                remove.setInt64("OLD_ID_RPTI", idRpti);
                if (oneVersion) remove.setTimestamp("OLD_DATE_RPTI", version);
                remove.execute();
                deleted = true;
            }
        }
        // The transaction is committed even when the user declined, which ends the lock.
        commitWrite();
    } catch (...) {
        rollbackWrite();
        context_.showCurrentError();
        return false;
    }
    return deleted;
}

bool ReportStore::DeleteFTById(std::int64_t idFT)
{
    // -1 names no template.
    if (idFT == -1) return false;
    bool deleted = false;
    try {
        context_.WriteTransaction.start();
        if (LockTemplate(true, idFT)) {
            db::Statement find(context_.WriteTransaction, "SELECT 1 FROM FORM_TEMPLATE WHERE ID_FT = :ID_FT");
            find.setInt64("ID_FT", idFT);
            auto rows = find.open();
            // A template that disappeared after the list was read is reported as not found.
            if (!rows.next()) throw Error(access::kMsgRecordNotFound);
            db::Statement remove(context_.WriteTransaction, "DELETE FROM FORM_TEMPLATE WHERE ID_FT = :ID_FT");
            remove.setInt64("ID_FT", idFT);
            remove.execute();
            deleted = true;
        } else {
            // A template whose rows could not be locked stays in place, a message is shown, and
            // the empty transaction is committed.
            platform::showInformation(context_.ui, kMsgTemplateLocked);
        }
        commitWrite();
    } catch (...) {
        rollbackWrite();
        context_.showCurrentError();
        return false;
    }
    // The deleted template leaves the withdrawn set, which is rebuilt from the other listed
    // templates still marked withdrawn.
    if (deleted && templates_.isWithdrawn(idFT)) {
        std::set<std::int64_t> withdrawn;
        for (const auto& item : templates_.items()) {
            if (item.ID_FT != idFT && templates_.isWithdrawn(item.ID_FT)) withdrawn.insert(item.ID_FT);
        }
        templates_.setWithdrawn(std::move(withdrawn));
    }
    return deleted;
}

void ReportStore::forgetWriteState()
{
    // The lock and the header belong to one write transaction and are forgotten whenever it ends.
    lock_.reset();
    header_.reset();
    headerIsNew_ = false;
}

void ReportStore::commitWrite()
{
    forgetWriteState();
    // An ended transaction is not committed again.
    if (context_.WriteTransaction.isActive()) context_.WriteTransaction.commit();
}

void ReportStore::rollbackWrite() noexcept
{
    forgetWriteState();
    // This runs inside catch blocks, so it uses the quiet rollback and throws nothing.
    context_.WriteTransaction.rollbackQuietly();
}

db::DbTimestamp ReportStore::newVersionDate(const db::DbTimestamp& after) const
{
    db::DbTimestamp now = clock_();
    // When the clock is already past the old version, the current time is used.
    if (dateLess(after, now)) return now;
    // The clock has not moved on (or went back): one tick after the old version.
    db::DbTimestamp next = after;
    // Fractions are ten-thousandths of a second: after 10:15:59.9999 the next date is
    // 10:16:00.0000.
    if (++next.fractions < 10000) return next;
    next.fractions = 0;
    if (++next.seconds < 60) return next;
    next.seconds = 0;
    if (++next.minutes < 60) return next;
    next.minutes = 0;
    ++next.hours;  // versions an hour apart in the same tick do not occur
    return next;
}

}  // namespace ovidat::reports
