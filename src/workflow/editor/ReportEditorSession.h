#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventSubscriber.h"
#include "common/XmlDocument.h"
#include "controls/FormulaList.h"
#include "controls/ReferenceBranchCache.h"
#include "printing/PreviewCommands.h"
#include "reports/ReportData.h"
#include "reports/ReportStore.h"
#include "reports/Users.h"
#include "templates/TemplateDocument.h"

namespace ovidat::workflow {

inline constexpr const char* kMsgTemplateDeleted =
    "Невозможно сохранить отчет, потому что макет был удален другим пользователем.";
inline constexpr const char* kMsgOnePersonOnly = "Ответственное лицо может быть только одно.";
inline constexpr const char* kAskSaveBeforeClose =
    "С момента последнего сохранения отчет был изменен!\rВы хотите сохранить сделанные изменения перед выходом?\r"
    "Нажмите кнопку \"Отмена\" если хотите продолжить редактирование отчета.";
inline constexpr const char* kCaptionSaveBeforeClose = "Сохранить изменения в отчете?";
inline constexpr const char* kAskDeleteInvalidRows = "Удалить некорректные строки?";
// COMMENT_RPTI holds up to 4000 characters.
inline constexpr std::size_t kCommentLength = 4000;
inline constexpr const char* kMsgCommentTooLong = "Комментарий не может быть длиннее %d знаков (сейчас %d).";
inline constexpr const char* kMsgControlImpossible =
    "Невозможно провести контроль отчета.\r\nВ справочниках макета произошли изменения,\r\nзатрагивающие данные "
    "сформированного отчета.\r\nНеобходимо внести соответствующие корректировки в отчет.\r\nЗа дополнительной "
    "информацией обратитесь к руководству пользователя.";

// What the editor needs of its input table (the grid of the table shown).
class IEditorInputTable {
public:
    virtual ~IEditorInputTable() = default;
    // Posts a modified open cell editor; false (editor kept and focused) when its value
    // cannot be posted, with the reason shown when raiseError is set.
    virtual bool PostOpenEditor(bool raiseError) = 0;
    // Writes the table shown into the report datasets (direct: even when not modified).
    // The modified state stays until the report's document is stored (ClearModified).
    virtual void Save(bool direct) = 0;
    virtual void ClearModified() = 0;
    // Changed data of the table, an open editor with a changed value included.
    virtual bool Modified() const = 0;
    // A save of the input table is running.
    virtual bool Saving() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
};

// The tabs of the editor a refused save shows.
enum class EditorTab { Data, Persons, Comment };

// The report editor's work apart from drawing it: the report it edits (document, datasets,
// index, responsible persons, comment, control status), building it from the store's
// request, saving it (in place, or as a new version when the report left state 0), the
// closing question, the control run and the events the editor follows. The window draws
// it and forwards the user's commands.
class ReportEditorSession : public platform::IUserEventHandler {
public:
    // Called for event 1110 (run the control), 1111 and 1112 (the check boxes).
    struct EventHooks {
        std::function<void()> runControl;
        std::function<void(bool)> recommendedFormulas;
        std::function<void(bool)> stepByStep;
    };

    ReportEditorSession(reports::ReportStore& store, std::shared_ptr<const templates::TemplateDocument> templateDocument,
                        platform::TEventSubscriber& bus);
    ~ReportEditorSession() override;
    ReportEditorSession(const ReportEditorSession&) = delete;
    ReportEditorSession& operator=(const ReportEditorSession&) = delete;

    void setInputTable(IEditorInputTable* table) { inputTable_ = table; }
    void setEventHooks(EventHooks hooks) { hooks_ = std::move(hooks); }
    // The structure version written into saved documents (DB_VER).
    void setDatabaseVersion(std::int64_t version) { writeContext_.DB_VER = version; }

    // Loads the report of the request (BuildReport); raises on a broken report document.
    void BuildReport(const reports::EditorRequest& request);

    const templates::TemplateDocument& templateDocument() const { return *template_; }
    std::shared_ptr<const templates::TemplateDocument> sharedTemplate() const { return template_; }
    // ID_REF of the report's detailing position, -1 without one.
    std::int64_t detailingPosition() const { return requestedIdRef_; }
    platform::IUserInteraction& ui();
    reports::ReportData& data() { return data_; }
    reports::TUsers& persons() { return persons_; }
    bool readOnly() const { return FReadOnly; }
    std::string caption() const { return caption_; }
    // "Отчет по форме «<index>» за <period>".
    const std::string& title() const { return title_; }
    bool hasDetailing() const;
    // Code and name of the detailing position; empty when it is not in the list.
    std::string detailingCode() const;
    std::string detailingName() const;
    const std::string& codeEsn() const { return codeEsn_; }

    const std::string& comment() const { return comment_; }
    void setComment(std::string comment) { comment_ = std::move(comment); }

    // Report-level changes (persons, copies, loads); the input table and the comment add theirs.
    bool Modified() const;
    void setModified() { FModified = true; }
    bool FIsNeedCopyReport() const { return isNeedCopyReport_; }
    bool FChangedReport() const { return changedReport_; }
    bool isNew() const;
    bool FControlled() const { return controlled_; }

    // The input table changed data: the report's mandatory-control status is cleared.
    void DataModified();
    int status() const { return status_; }

    // Saving; true when the report was saved. A refusal names the tab the window shows.
    bool SaveReport(bool direct);
    std::optional<EditorTab> refusedTab() const { return refusedTab_; }
    // The autosave timer's tick: saves only a modified, editable report.
    bool Autosave() { return SaveReport(false); }

    // Closing: true when the window may close (asks about unsaved changes).
    bool CloseQuery();

    // Levels above 0 of the template's formulas, each once, in the order the formulas (by
    // ORDER_NUM) first use them.
    std::vector<int> FillControlLevelList() const;
    // The control run (CreateProtocol) into the protocol document; the verdict, or nothing
    // when the run did not take place (no right, invalid rows, an error: shown).
    std::optional<bool> CreateProtocol(common::XmlDocument& protocol, bool recommended, bool stepByStep,
                                       const std::vector<int>& listedLevels);

    // The same producing the protocol page shown in the protocol window.
    struct ControlOutcome {
        bool verdict = false;
        std::string html;
    };
    std::optional<ControlOutcome> RunControl(bool recommended, bool stepByStep, const std::vector<int>& listedLevels);

    // Inside a catch block: shows the error being handled through the error handler (or
    // its text when the handler raises instead); never throws. Window slots use it so that
    // no error reaches the event loop and the editor stays open with its data.
    void ShowCurrentError() noexcept;

    // "Просмотр" and "Экспорт": the documents of the printed copy, once the right to view the
    // report is checked, the open editor posted and the table shown written into the report
    // datasets; nothing when refused or failed (shown). Defined in PrintedCopySource.cpp.
    std::optional<printing::PrintedCopySource> PrintedCopySource();

    // New ID_ROWRPT values for rows the input table adds.
    reports::RowIdSource newRowIdSource();

    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool& finished) override;

private:
    void loadDocument(const std::string& reportXml);
    void loadNewReport(const reports::EditorRequest& request);
    void loadPersonsFromDocument();
    void keepOnePerson();
    bool checkBeforeSave();
    bool checkPersonsAndComment();
    bool postOpenEditor(bool raiseError);
    bool writeReport();
    reports::ReportHeader writerHeader() const;
    std::int64_t idFT() const;
    void postStatusOnClose();

    reports::ReportStore& store_;
    std::shared_ptr<const templates::TemplateDocument> template_;
    platform::TEventSubscriber& bus_;
    IEditorInputTable* inputTable_ = nullptr;
    EventHooks hooks_;
    reports::ReportWriteContext writeContext_;
    reports::ReportData data_;
    reports::TUsers persons_;
    controls::ReferenceBranchCache branches_;

    std::string caption_;
    std::string title_;
    std::string codeEsn_;
    std::int64_t requestedIdRef_ = -1;
    std::string comment_;
    std::string savedComment_;
    int status_ = 0;
    int storedStatus_ = 0;
    bool FModified = false;
    bool isNeedCopyReport_ = false;
    bool changedReport_ = false;
    bool FSaved = false;
    bool controlled_ = false;
    bool FReadOnly = false;
    std::optional<EditorTab> refusedTab_;
};

// Loads the document of a stored template; nothing when it is not stored or not loaded.
std::shared_ptr<const templates::TemplateDocument> LoadStoredTemplate(reports::ReportStore& store, std::int64_t idFT);

}  // namespace ovidat::workflow
