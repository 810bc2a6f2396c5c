/*
 * Holds one report open in the editor and carries it from BuildReport through saving, control runs
 * and closing. BuildReport loads the document, datasets, persons, comment and status from the
 * request and the store's current header. It also decides whether the next save must create a new
 * version. SaveReport runs a fixed chain: post the open cell, check the template and the right,
 * write the table into the datasets, check persons and comment, then store the document.
 * CreateProtocol and PrintedCopySource share the controlled_ flag, so neither starts while a
 * control run is active. status_ against storedStatus_ and comment_ against savedComment_ track
 * what still differs from the stored version.
 */
#include "workflow/editor/ReportEditorSession.h"

#include <algorithm>
#include <filesystem>

#include "access/AccessContext.h"
#include "access/AccessRights.h"
#include "platform/Folders.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "controls/ControlRun.h"
#include "controls/MandatoryControl.h"
#include "controls/ProtocolHtml.h"
#include "db/Generator.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "reports/ReportDescription.h"
#include "reports/TemplateHash.h"
#include "workflow/editor/ResponsiblePersonFile.h"
#include "templates/TemplateReferences.h"

namespace ovidat::workflow {

namespace {

// The same list is registered in the constructor and unregistered in the destructor, so no handler
// outlives the session.
constexpr int kEditorEvents[] = {platform::kEventRunControl, platform::kEventRecommendedFormulas, platform::kEventStepByStepAnalysis,
                                 platform::kEventResponsiblePersonDeleted};

// Walks the index chain of records with this ID_REF and returns the first one that belongs to list
// idRefLst, or nullptr when none does.
const templates::ReferenceRecord* findPosition(const templates::TemplateDatasets& data, std::int64_t idRefLst,
                                               std::int64_t idRef)
{
    for (std::uint32_t i = data.referenceById.first(idRef); i != templates::IdIndex::kNone;
         i = data.referenceById.next(i)) {
        if (data.reference[i].ID_REFLST == idRefLst) return &data.reference[i];
    }
    return nullptr;
}

// Characters of a UTF-8 text.
std::size_t Utf8Length(const std::string& text)
{
    // Counts every byte except continuation bytes (10xxxxxx); "Aé" is three bytes and counts as
    // two characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

ReportEditorSession::ReportEditorSession(reports::ReportStore& store,
                                         std::shared_ptr<const templates::TemplateDocument> templateDocument,
                                         platform::TEventSubscriber& bus)
    : store_(store), template_(std::move(templateDocument)), bus_(bus)
{
    // The throw comes before any registration, so a failed construction leaves nothing registered
    // on the bus.
    if (!template_ || !template_->loaded()) throw Error("Макет отчета не загружен.");
    for (const int id : kEditorEvents) bus_.RegisterEventHandler(id, this);
    auto& session = store_.context().session;
    writeContext_.APP_VER = reports::ApplicationVersionText(session.FVersionSoftware, session.FIsPersonalMode);
    writeContext_.FT_VER = reports::GetTemplateVersion(template_.get());
    // Looks up the ESN's name on the reader connection; an unknown code or a NULL name gives an
    // empty string.
    writeContext_.GetNameESNByCode = [this](const std::string& code) {
        db::Statement query(store_.context().reader(), "SELECT E.NAME FROM ESN_LIST E WHERE E.CODE_ESN = :CODE_ESN");
        query.setText("CODE_ESN", code);
        auto rows = query.open();
        return rows.next() && !rows.isNull(0U) ? rows.text(0U) : std::string();
    };
}

ReportEditorSession::~ReportEditorSession()
{
    for (const int id : kEditorEvents) bus_.UnRegisterEventHandler(id, this);
}

platform::IUserInteraction& ReportEditorSession::ui()
{
    return store_.context().ui;
}

std::int64_t ReportEditorSession::idFT() const
{
    const auto& header = store_.currentHeader();
    // A header with ID_FT of 0 or below falls back to the store's current template; for example a
    // header with ID_FT 0 yields currentTemplateId().
    return header && header->ID_FT > 0 ? header->ID_FT : store_.currentTemplateId();
}

bool ReportEditorSession::isNew() const
{
    const auto& header = store_.currentHeader();
    // Without a header, or with ID_RPTI -1, the report has never been stored.
    return !header || header->ID_RPTI == -1;
}

void ReportEditorSession::loadDocument(const std::string& reportXml)
{
    // The document must be parsed first, since the datasets are filled from it against the
    // template.
    data_.LoadReportXMLFromDS(std::nullopt, reportXml);
    data_.LoadReportDataSetsFromXML(*template_);
}

void ReportEditorSession::loadPersonsFromDocument()
{
    const common::XmlNode description = reports::findReportDescriptionNode(data_.document().dom());
    if (description) {
        persons_.LoadFromDescription(description);
    } else {
        persons_.CreateEmptyDS();
    }
}

void ReportEditorSession::keepOnePerson()
{
    // More than one person empties the dataset entirely rather than keeping the first; two persons
    // become none.
    if (persons_.size() > 1) persons_.CreateEmptyDS();
}

void ReportEditorSession::loadNewReport(const reports::EditorRequest& request)
{
    loadDocument(request.reportXml);
    // A copy keeps the persons of the copied document and the source's comment. Any other creation
    // type takes the persons preset saved for this ESN by the last successful save.
    if (request.creationType == reports::otCopy) {
        loadPersonsFromDocument();
        const reports::ReportVersionRow* source = store_.copySource();
        if (source) comment_ = source->COMMENT_RPTI;
    } else {
        persons_.CreateEmptyDS();
        for (const reports::ResponsiblePerson& person : ResponsiblePersonFile::Load(request.CODE_ESN)) {
            persons_.Append();
            persons_.buffer() = person;
            persons_.Post();
        }
    }
    keepOnePerson();
    // Every creation type except otEmpty starts modified, so closing asks and autosave stores it.
    if (request.creationType != reports::otEmpty) FModified = true;
}

void ReportEditorSession::BuildReport(const reports::EditorRequest& request)
{
    FReadOnly = request.readOnly;
    caption_ = request.caption;
    codeEsn_ = request.CODE_ESN;
    requestedIdRef_ = request.ID_REF;
    const auto& header = store_.currentHeader();
    if (request.ID_RPTI == -1) {
        loadNewReport(request);
    } else {
        loadDocument(request.reportXml);
        loadPersonsFromDocument();
        if (header) {
            comment_ = header->COMMENT_RPTI;
            // Both start at the stored value, so only a status changed in this session is written
            // on close.
            status_ = storedStatus_ = header->STATUS;
        }
        const bool sameDetailing = !header || header->ID_REF == request.ID_REF;
        // An editable stored report that left state 0, or that was opened with another detailing
        // position, is saved as a new version. A changed position alone also counts as a
        // modification.
        if (!FReadOnly && header && (header->STATE != 0 || !sameDetailing)) {
            isNeedCopyReport_ = true;
            if (!sameDetailing) FModified = true;
        }
    }
    // For a new copy the baseline is empty, so the copied comment counts as a change. Otherwise
    // the loaded comment is the baseline.
    savedComment_ = request.ID_RPTI == -1 && request.creationType == reports::otCopy ? std::string() : comment_;
    // Fixed rows are added only to an editable report; their ids may start the write transaction
    // (newRowIdSource).
    if (!FReadOnly) data_.LoadMissingFixedRows(*template_, newRowIdSource());
    const auto& data = *template_->datasets();
    const std::string index = data.formTemplate.empty() ? std::string() : std::string(data.formTemplate[0].INDEX_FT);
    std::string period;
    const std::int64_t idP = header ? header->ID_P : -1;
    // The last period record matching ID_P wins. Without a header idP is -1, so the period part
    // usually stays empty.
    for (const auto& record : data.period) {
        if (record.ID_P == idP) period = std::string(record.NAME_P);
    }
    title_ = "Отчет по форме «" + index + "» за " + period;
}

bool ReportEditorSession::hasDetailing() const
{
    const auto& data = *template_->datasets();
    // Detailing exists only when the first form template row names a reference list above 0.
    return !data.formTemplate.empty() && data.formTemplate[0].ID_REFLST > 0;
}

std::string ReportEditorSession::detailingCode() const
{
    if (!hasDetailing()) return {};
    const auto& data = *template_->datasets();
    // Looks up the requested position in the form's detailing list, not in every list.
    const auto* position = findPosition(data, data.formTemplate[0].ID_REFLST, requestedIdRef_);
    return position ? std::string(position->CODE_REF) : std::string();
}

std::string ReportEditorSession::detailingName() const
{
    if (!hasDetailing()) return {};
    const auto& data = *template_->datasets();
    const auto* position = findPosition(data, data.formTemplate[0].ID_REFLST, requestedIdRef_);
    return position ? std::string(position->NAME_REF) : std::string();
}

bool ReportEditorSession::Modified() const
{
    // A read-only report never counts as modified, whatever the table or persons hold.
    if (FReadOnly) return false;
    return FModified || (inputTable_ && inputTable_->Modified()) || comment_ != savedComment_ || persons_.editing();
}

void ReportEditorSession::DataModified()
{
    // Only the in-memory status changes; it reaches the store on the next save or on close
    // (postStatusOnClose).
    status_ = controls::kStatusNeedsCheck;
}

bool ReportEditorSession::checkBeforeSave()
{
    auto& ui = store_.context().ui;
    // A template deleted by another user refuses the save with a message; the right check that
    // follows decides otherwise.
    if (!store_.IsTemplateExists(idFT())) {
        ui.showMessage(platform::messageBoxText(kMsgTemplateDeleted), platform::kApplicationTitle, platform::MessageIcon::Error);
        return false;
    }
    return store_.rights().IsAccessExist(access::kFuncFormReport, codeEsn_, true, -1, idFT());
}

bool ReportEditorSession::checkPersonsAndComment()
{
    auto& ui = store_.context().ui;
    if (persons_.editing()) {
        try {
            // Posting a person record still being edited can fail on a required field; the refusal
            // points the window at the persons tab.
            persons_.Post();
        } catch (const reports::RequiredFieldError& error) {
            platform::showWarning(ui, error.what());
            refusedTab_ = EditorTab::Persons;
            return false;
        }
    }
    if (persons_.size() > 1) {
        platform::showWarning(ui, kMsgOnePersonOnly);
        refusedTab_ = EditorTab::Persons;
        return false;
    }
    if (!persons_.CheckFillRequiredFieldsForAllRecords(ui)) {
        refusedTab_ = EditorTab::Persons;
        return false;
    }
    if (!reports::CheckFillCommentInReport(comment_, true, ui)) {
        refusedTab_ = EditorTab::Comment;
        return false;
    }
    // The limit counts characters, not bytes, so Cyrillic text with two bytes per letter can take
    // the full 4000.
    const std::size_t length = Utf8Length(comment_);
    if (length > kCommentLength) {
        std::string message = kMsgCommentTooLong;
        // The first %d takes the limit, the second the current length; a 4005-character comment
        // shows 4000 and then 4005.
        message.replace(message.find("%d"), 2, std::to_string(kCommentLength));
        message.replace(message.find("%d"), 2, std::to_string(length));
        platform::showWarning(ui, message);
        refusedTab_ = EditorTab::Comment;
        return false;
    }
    return true;
}

bool ReportEditorSession::postOpenEditor(bool raiseError)
{
    // Read-only or tableless sessions have nothing to post; a refusal points at the data tab.
    if (FReadOnly || !inputTable_ || inputTable_->PostOpenEditor(raiseError)) return true;
    refusedTab_ = EditorTab::Data;
    return false;
}

reports::ReportHeader ReportEditorSession::writerHeader() const
{
    // Dereferences the current header without a check, so a header must be present when this is
    // called.
    const reports::ReportVersionRow& row = *store_.currentHeader();
    reports::ReportHeader header;
    header.COMMENT_RPTI = comment_;
    // A new version takes the detailing position chosen for it.
    header.ID_REF = isNeedCopyReport_ && requestedIdRef_ != -1 ? requestedIdRef_ : row.ID_REF;
    header.ID_FT = row.ID_FT;
    header.ID_P = row.ID_P;
    header.CODE_ESN = row.CODE_ESN;
    return header;
}

// The document, the comment, the control status and (for a report that left state 0) the
// new version land together or not at all (reports::ReportStore::SaveCurrentReport).
bool ReportEditorSession::writeReport()
{
    reports::ReportStore::SaveFields fields{comment_, status_, std::nullopt};
    if (isNeedCopyReport_) {
        const auto& header = *store_.currentHeader();
        // -1 asks for a new version on the stored position; any other value moves the new version
        // to the requested position.
        fields.newVersionIdRef = requestedIdRef_ != header.ID_REF ? requestedIdRef_ : -1;
    }
    data_.SaveDataSetToReportXMLDoc(writerHeader(), persons_, writeContext_);
    // On a refusal isNeedCopyReport_ stays set, so the next attempt again creates a new version.
    if (!store_.SaveCurrentReport(data_.document().toString(), fields)) return false;
    isNeedCopyReport_ = false;
    // After a stored write, close has no status left to post, and later saves go in place.
    storedStatus_ = status_;
    return true;
}

bool ReportEditorSession::SaveReport(bool direct)
{
    // Each call starts without a refusal, so a stale tab is not shown for a later success.
    refusedTab_.reset();
    // FSaved stops a save from starting inside another one, such as an autosave tick during a
    // direct save; so does a running table save.
    if (FReadOnly || FSaved || (inputTable_ && inputTable_->Saving())) return false;
    // The value typed into the open cell counts: it is posted first. The autosave passes
    // over a value that cannot be posted without a message (the person is typing).
    if (!postOpenEditor(direct)) return false;
    // An autosave of an unchanged report does nothing; a direct save goes on even when nothing
    // changed.
    if (!direct && !Modified()) return false;
    FSaved = true;
    // The guard clears FSaved on every exit from here, early returns and exceptions included.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{FSaved};
    try {
        if (!checkBeforeSave()) return false;
        // The table is written before the person and comment checks, so a later refusal leaves the
        // data in the datasets but unstored.
        if (inputTable_) inputTable_->Save(direct);
        // A refusal from here on keeps the report modified: its data is in the datasets
        // but not stored, and closing must still ask.
        if (!checkPersonsAndComment() || !writeReport()) return false;
    } catch (...) {
        store_.context().showCurrentError();
        return false;
    }
    // Modification baselines are reset only after the document is stored.
    if (inputTable_) inputTable_->ClearModified();
    changedReport_ = true;
    FModified = false;
    savedComment_ = comment_;
    try {
        // Saves the persons as the preset a new report of the same ESN starts with
        // (loadNewReport).
        ResponsiblePersonFile::Store(store_.currentHeader()->CODE_ESN, persons_.records());
    } catch (...) {
        store_.context().showCurrentError();  // the report is stored; only the preset for the next one is not
    }
    return true;
}

void ReportEditorSession::postStatusOnClose()
{
    // A never-stored report or a pending new version has no row to update here; an unchanged
    // status needs no write.
    if (isNew() || isNeedCopyReport_ || status_ == storedStatus_) return;
    // The header is copied so its keys stay fixed across the lock and the update.
    const reports::ReportVersionRow header = *store_.currentHeader();
    // When the version cannot be locked the status is silently left unstored.
    if (!store_.LockReport(false, header.DATE_RPTI, header.ID_RPTI)) return;
    try {
        store_.SetReportField("STATUS", std::int64_t{status_}, header.DATE_RPTI, header.ID_RPTI);
        // storedStatus_ follows only a successful write, so a failed one is tried again on the
        // next close.
        storedStatus_ = status_;
    } catch (...) {
        store_.context().showCurrentError();
    }
}

bool ReportEditorSession::CloseQuery()
{
    refusedTab_.reset();
    // The open cell is posted with its error shown; an invalid value keeps the window open.
    if (!postOpenEditor(true)) return false;
    if (!Modified()) {
        postStatusOnClose();
        return true;
    }
    auto& ui = store_.context().ui;
    const platform::Answer answer = ui.ask(platform::messageBoxText(kAskSaveBeforeClose), kCaptionSaveBeforeClose,
                                      platform::Buttons::YesNoCancel, platform::MessageIcon::Question);
    if (answer == platform::Answer::Cancel) return false;
    // The window closes only when the save succeeds; a refused or failed save keeps it open for
    // correction.
    if (answer == platform::Answer::Yes) return SaveReport(true);
    // Answering No drops a pending person edit and closes without saving or posting the status.
    persons_.Cancel();
    return true;
}

std::vector<int> ReportEditorSession::FillControlLevelList() const
{
    controls::TFormulaList list(false);
    list.OpenDataPacket(*template_);
    controls::TControlLevelList levels;
    list.FillControlLevelList(levels);  // each level once, in the order the formulas first use it
    return std::vector<int>(levels.begin(), levels.end());
}

std::optional<bool> ReportEditorSession::CreateProtocol(common::XmlDocument& protocol, bool recommended,
                                                        bool stepByStep, const std::vector<int>& listedLevels)
{
    // Re-entry is refused while a run is active, as are an unpostable cell and a missing view
    // right.
    if (controlled_) return std::nullopt;
    if (!postOpenEditor(true)) return std::nullopt;
    if (!store_.rights().IsAccessExist(access::kFuncViewReport, codeEsn_, true, -1, idFT())) return std::nullopt;
    controlled_ = true;
    // On every exit the flag is cleared and the table gets back the session's own read-only state.
    struct Restore {
        ReportEditorSession& session;
        ~Restore()
        {
            session.controlled_ = false;
            if (session.inputTable_) session.inputTable_->SetReadOnly(session.FReadOnly);
        }
    } restore{*this};
    try {
        if (inputTable_ && !FReadOnly) inputTable_->Save(true);
        // Reference rows that no longer fit the template stop the run with a message instead of a
        // protocol.
        if (!templates::CheckReportReferencePositions(false, *template_, reports::RowsTableSource(data_.datasets().rows())))
            throw Error(kMsgControlImpossible);
        // The table stays read-only for the run, so its data cannot change under the control.
        if (inputTable_) inputTable_->SetReadOnly(true);
        std::optional<controls::TControlLevelList> levels;
        // A level list is passed only for the recommended run; otherwise none is given.
        if (recommended) levels = controls::TControlLevelList(listedLevels.begin(), listedLevels.end());
        const auto& header = store_.currentHeader();
        controls::ReportVersionInfo info;
        info.CODE_ESN = codeEsn_;
        info.ID_REF = requestedIdRef_;
        info.ID_P = header ? header->ID_P : -1;
        // A report not yet stored is controlled under the current local time.
        info.DATE_RPTI = header && !isNew() ? header->DATE_RPTI : controls::ControlRun::localNow();
        controls::ControlRun run(*template_, data_.datasets().rows(), data_.datasets().cells(), data_.index(),
                                 branches_, info);
        const bool verdict = run.SaveProtocolToXML(protocol, levels, stepByStep);
        // The verdict updates only the in-memory status; it is stored on save or on close.
        status_ = verdict ? controls::kStatusChecked : controls::kStatusNeedsCheck;
        return verdict;
    } catch (...) {
        store_.context().showCurrentError();
        return std::nullopt;
    }
}

void ReportEditorSession::ShowCurrentError() noexcept
{
    // The handler may itself throw; its text is then shown directly, and anything further is
    // swallowed to keep the noexcept promise.
    try {
        store_.context().showCurrentError();
    } catch (const std::exception& error) {
        try {
            platform::showError(ui(), error.what());
        } catch (...) {
            // Nothing is left to tell the person with.
        }
    } catch (...) {
        // As above.
    }
}

reports::RowIdSource ReportEditorSession::newRowIdSource()
{
    // Captures the store's write transaction by reference, starts it when idle, and takes one
    // generator value per call.
    return [&write = store_.context().WriteTransaction] {
        if (!write.isActive()) write.start();
        return db::nextGeneratorValue(write, "GEN_ROW_REPORT_ID");
    };
}

std::optional<ReportEditorSession::ControlOutcome> ReportEditorSession::RunControl(bool recommended, bool stepByStep,
                                                                                   const std::vector<int>& listedLevels)
{
    common::XmlDocument protocol;
    const auto verdict = CreateProtocol(protocol, recommended, stepByStep, listedLevels);
    if (!verdict) return std::nullopt;
    try {
        const std::filesystem::path stylesheet =
            std::filesystem::path(platform::GetTransformationFolder()) / controls::kProtocolStylesheetFile;
        // The stylesheet comes from the transformation folder. A failing transform returns nothing
        // although status_ already holds the verdict.
        return ControlOutcome{*verdict, controls::ProtocolToHtml(protocol, stylesheet)};
    } catch (...) {
        store_.context().showCurrentError();
        return std::nullopt;
    }
}

void ReportEditorSession::HandleUserEvent(int eventId, const platform::TUserEvent& event, bool&)
{
    // Events this session sent itself are ignored; a hook that is not set ignores its event.
    if (event.Sender == this) return;
    switch (eventId) {
        case platform::kEventRunControl:
            if (hooks_.runControl) hooks_.runControl();
            break;
        case platform::kEventRecommendedFormulas:
            // A FirstParam of 1 means the check box is on; any other value means off.
            if (hooks_.recommendedFormulas) hooks_.recommendedFormulas(event.FirstParam == 1);
            break;
        case platform::kEventStepByStepAnalysis:
            if (hooks_.stepByStep) hooks_.stepByStep(event.FirstParam == 1);
            break;
        case platform::kEventResponsiblePersonDeleted:
            // A person deleted in an editable report marks it modified, so closing asks.
            if (!FReadOnly) FModified = true;
            break;
        default:
            break;
    }
}

std::shared_ptr<const templates::TemplateDocument> LoadStoredTemplate(reports::ReportStore& store, std::int64_t idFT)
{
    db::Statement query(store.context().reader(), "SELECT FT.XML FROM FORM_TEMPLATE FT WHERE FT.ID_FT = :ID_FT");
    query.setInt64("ID_FT", idFT);
    auto rows = query.open();
    // No row, or a NULL XML, gives nullptr; a parse failure propagates as an exception.
    if (!rows.next() || rows.isNull(0U)) return nullptr;
    return std::make_shared<const templates::TemplateDocument>(templates::TemplateDocument::parse(rows.blob(0U)));
}

}  // namespace ovidat::workflow
