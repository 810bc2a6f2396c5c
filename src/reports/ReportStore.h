#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "access/AccessContext.h"
#include "db/DbTimestamp.h"

namespace ovidat::access {
class AccessRights;
}

namespace ovidat::reports {

class TemplateList;

// How a new report gets its content.
enum TReportCreationType { otEmpty = 0, otCopy = 1, otLoad = 2 };

// One REPORTS row without its documents; NAME is the unit's name (report list only).
struct ReportVersionRow {
    std::int64_t ID_RPTI = -1;
    std::string CODE_ESN;
    std::int64_t ID_P = -1;
    std::int64_t ID_FT = -1;
    db::DbTimestamp DATE_RPTI;
    std::int64_t ID_REF = -1;
    std::string COMMENT_RPTI;
    std::string TAVRO_GUID;
    std::optional<db::DbTimestamp> DATE_SEND;
    int STATE = 0;
    int STATUS = 0;
    bool hasTicket = false;
    std::string NAME;
};

// What the new-report attributes dialog is preset with, and what it answers.
struct NewReportRequest {
    std::string CODE_ESN;
    std::int64_t ID_FT = -1;
    std::int64_t ID_P = -1;
    std::int64_t ID_REF = -1;
    bool offerLoad = false;      // "load from a file" is offered
    bool detailingOnly = false;  // only the detailing position may be changed
};
struct NewReportChoice {
    std::string CODE_ESN;
    std::int64_t ID_P = -1;
    std::int64_t ID_REF = -1;
    bool loadFromFile = false;
};
class INewReportDialog {
public:
    virtual ~INewReportDialog() = default;
    // Empty when the dialog was cancelled.
    virtual std::optional<NewReportChoice> Execute(const NewReportRequest& request) = 0;
};

// The CSV import of a new report: the prepared report document, or empty when it failed.
class IReportImport {
public:
    virtual ~IReportImport() = default;
    virtual std::optional<std::string> Import(const std::string& codeEsn, std::int64_t idP, std::int64_t idRef) = 0;
};

// What the report editor is opened with.
struct EditorRequest {
    bool readOnly = false;
    std::string caption;
    std::string CODE_ESN;
    TReportCreationType creationType = otEmpty;
    std::int64_t ID_REF = -1;
    std::int64_t ID_RPTI = -1;
    std::string reportXml;  // the report document (empty for a blank report)
};
class IReportEditor {
public:
    virtual ~IReportEditor() = default;
    // Builds and shows the editor modally; true when the report was changed.
    virtual bool Execute(const EditorRequest& request) = 0;
};

// Validity of a report's detailing position in the current template.
enum class DetailingValidity { Valid, NotForDetailing, NotFound };
// What the store asks of the current template.
class ITemplateDetailing {
public:
    virtual ~ITemplateDetailing() = default;
    virtual bool HasDetailingList() = 0;
    virtual DetailingValidity CheckDetailingPosition(std::int64_t idRef) = 0;
};

using ReportFieldValue = std::variant<std::int64_t, std::string>;

inline constexpr const char* kMsgReportLocked =
    "Не удалось заблокировать отчет.\r\nВозможно он занят другим пользователем.\r\nПовторите операцию через некоторое "
    "время.";
inline constexpr const char* kMsgStateChanged = "Состояние отчета было изменено системой или другим пользователем.";
inline constexpr const char* kAskOpenReadOnly =
    "Отчет редактируется другим пользователем. Открыть в режиме только для чтения?";
inline constexpr const char* kMsgNotUnique = "Отчет с таким кодом ОКПО и детализацией уже существует";
inline constexpr const char* kMsgTemplateLocked = "Невозможно получить эксклюзивный доступ к макету.";
inline constexpr const char* kMsgNoUnits = "Не заполнен справочник ОКПО.";
inline constexpr const char* kWarnDeleteSent =
    "Обратите внимание!\r\nОтчет находится в состоянии \"Отправлен\"\r\nЕсли Вы удалите данный отчет, то получить "
    "квитанцию по нему будет невозможно.";
inline constexpr const char* kAskDeleteVersion =
    "При выполнении этой операции будет удалена\r\nтолько выбранная версия отчета вместе с квитанцией (при ее "
    "наличии).\r\nВы действительно хотите удалить выбранную версию отчета?";
inline constexpr const char* kAskDeleteAllVersions =
    "При выполнении этой операции будут удалены\r\nтекущая и ВСЕ предыдущие версии отчета вместе с квитанциями (при "
    "их наличии).\r\nВы действительно хотите удалить все версии отчета?";
inline constexpr const char* kCaptionEditReport = "Редактирование отчета";
inline constexpr const char* kCaptionViewReport = "Просмотр отчета";

// The latest version(s) of every report of a template, with the unit names: the rows of
// the report list, without the report documents.
std::vector<ReportVersionRow> ReadLatestReports(db::Transaction& reader, std::int64_t idFt);
// The same rows with only their keys, time stamp and state (ID_RPTI, CODE_ESN, ID_P, ID_FT,
// DATE_RPTI, ID_REF, STATE; no unit names): what an overview of the states needs.
std::vector<ReportVersionRow> ReadLatestReportStates(db::Transaction& reader, std::int64_t idFt);

// The report store: the report list of the current template, the history of one report,
// and every operation that creates, opens, saves, copies, locks and deletes report
// versions. Writing operations start the write transaction themselves and commit or roll
// it back before they return, unless they run inside an operation that holds it.
class ReportStore {
public:
    using Clock = std::function<db::DbTimestamp()>;

    ReportStore(access::AccessContext& context, access::AccessRights& rights, TemplateList& templates);
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setEditor(IReportEditor* editor) { editor_ = editor; }
    void setNewReportDialog(INewReportDialog* dialog) { dialog_ = dialog; }
    void setImport(IReportImport* import) { import_ = import; }
    void setTemplateDetailing(ITemplateDetailing* detailing) { detailing_ = detailing; }

    access::AccessContext& context() { return context_; }
    access::AccessRights& rights() { return rights_; }
    std::int64_t currentTemplateId() const;

    // Lists.
    void RefreshReportList(bool restorePosition);
    void RefreshHistoryReport(bool restorePosition);
    const std::vector<ReportVersionRow>& reports() const { return reports_; }
    const std::vector<ReportVersionRow>& history() const { return history_; }
    const ReportVersionRow* currentReport() const;
    bool locateReport(std::int64_t idRpti);
    void setIdPeriod(std::int64_t idPeriod);

    bool LoadedFTByID(std::int64_t idFT) const;
    bool IsTemplateExists(std::int64_t idFT);
    bool IsUniqueReport(const std::string& codeEsn, bool show, std::int64_t idRef, std::int64_t idP, std::int64_t idFT);

    // Creating, editing and viewing through the editor.
    bool CreateReport(bool asCopy);
    bool EditReport(const std::string& codeEsn, std::int64_t idRef, std::int64_t idP, const db::DbTimestamp& version,
                    std::int64_t idRpti);
    bool ViewReport(const ReportVersionRow& row);
    bool OpenReport(bool readOnly, const std::string& codeEsn, TReportCreationType creationType, std::int64_t idRef,
                    const db::DbTimestamp& version, std::int64_t idRpti);
    std::int64_t ChooseDetailingPosition(const std::string& codeEsn, std::int64_t idRef, std::int64_t idP);

    // Locks, held in the write transaction until it ends.
    bool LockReport(bool showMessage, const db::DbTimestamp& version, std::int64_t idRpti);
    bool LockReport(const std::string& codeEsn, std::int64_t idRef, std::int64_t idP, std::int64_t idFT);
    void DeleteReportHeaders();
    bool LockTemplate(bool withReports, std::int64_t idFT);

    // The header being edited (ReportsDataSet), open in the write transaction.
    void OpenReportVersion(const db::DbTimestamp& version, std::int64_t idRpti);
    const std::optional<ReportVersionRow>& currentHeader() const { return header_; }
    // The report a new report is copied from, while "Создать на подобие" runs.
    const ReportVersionRow* copySource() const { return copySource_ ? &*copySource_ : nullptr; }
    // What a save writes besides the document.
    struct SaveFields {
        std::string COMMENT_RPTI;
        int STATUS = 0;
        // Save as a new version of the report (it left state 0), with this detailing
        // position (-1: unchanged).
        std::optional<std::int64_t> newVersionIdRef;
    };
    // Stores the document of the header being edited (and the fields, when given) as one
    // unit under a savepoint: all of it lands or, on an error (shown), none of it does and
    // the header stays as it was.
    bool SaveCurrentReport(const std::string& reportXml, const std::optional<SaveFields>& fields = std::nullopt);
    db::DbTimestamp CopyReport(std::int64_t idRef);
    bool DuplicateCurrentReport(db::DbTimestamp& version, std::int64_t idRpti);

    // Single columns of one version.
    std::optional<std::string> GetReportField(const std::string& column, const db::DbTimestamp& version,
                                              std::int64_t idRpti);
    void SetReportField(const std::string& column, const ReportFieldValue& value, const db::DbTimestamp& version,
                        std::int64_t idRpti);
    int GetReportState(const db::DbTimestamp& version, std::int64_t idRpti);
    bool IsReportStateChange(bool show, const db::DbTimestamp& version, std::int64_t idRpti);
    bool IsReportChecked(const db::DbTimestamp& version, std::int64_t idRpti);
    std::string ReadReportXml(const db::DbTimestamp& version, std::int64_t idRpti);

    bool DeleteReport(const db::DbTimestamp& version, std::int64_t idRpti);
    bool DeleteFTById(std::int64_t idFT);

    // Ends the write transaction (commit or rollback) and forgets the locks and the header.
    void commitWrite();
    void rollbackWrite() noexcept;

    // The statement of the report list.
    static const char* const kReportsSql;

private:
    struct LockedVersion {
        std::int64_t idRpti;
        db::DbTimestamp version;
    };
    bool lockVersion(const db::DbTimestamp& version, std::int64_t idRpti);
    db::DbTimestamp newVersionDate(const db::DbTimestamp& after) const;
    void insertHeader(ReportVersionRow& header, const std::string& reportXml);
    void writeVersion(ReportVersionRow& saved, const std::string& reportXml, const std::optional<SaveFields>& fields);
    void removeClaim(const ReportVersionRow& header);
    void runEditor(EditorRequest request, std::int64_t& changedId);
    std::string documentFor(TReportCreationType creationType, const db::DbTimestamp& version, std::int64_t idRpti);
    void forgetWriteState();

    access::AccessContext& context_;
    access::AccessRights& rights_;
    TemplateList& templates_;
    Clock clock_;
    IReportEditor* editor_ = nullptr;
    INewReportDialog* dialog_ = nullptr;
    IReportImport* import_ = nullptr;
    ITemplateDetailing* detailing_ = nullptr;

    std::vector<ReportVersionRow> reports_;
    std::size_t currentReport_ = 0;
    std::vector<ReportVersionRow> history_;
    std::optional<LockedVersion> lock_;
    std::optional<ReportVersionRow> header_;
    bool headerIsNew_ = false;
    std::optional<std::string> importedDocument_;
    std::optional<ReportVersionRow> copySource_;
};

// The current local time with milliseconds.
db::DbTimestamp LocalNow();
bool isZeroDate(const db::DbTimestamp& date);
// A REPORTS column name, checked against the table's columns (upper case); empty when unknown.
std::string ReportColumnName(const std::string& column);

}  // namespace ovidat::reports
