/*
 * Connects "Создать" and "Создать на подобие" to the report store's creation. For one run,
 * createReport lends the store the attributes dialog, the CSV import with its protocol window, and
 * an editor wrapper that records the ID_RPTI of a saved report. Afterwards the store gets the
 * window's editor back, and a saved report is focused in the list.
 */
#include "ui/NewReportCommands.h"

#include <QAction>
#include <QStyle>

#include "app/DataBaseDataModule.h"
#include "platform/EventSubscriber.h"
#include "app/MainWindowRules.h"
#include "ui/FrmRepKeyAttr.h"
#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

namespace {

// Passes the run to the program's editor and notes the ID_RPTI of the report it saved.
class CreatedReportRecorder : public reports::IReportEditor {
public:
    CreatedReportRecorder(reports::IReportEditor& editor, reports::ReportStore& store) : editor_(editor), store_(store)
    {
    }

    bool Execute(const reports::EditorRequest& request) override
    {
        const bool changed = editor_.Execute(request);
        // The ID is read from the store's current header only when the editor reports a change.
        // Otherwise created_ stays -1.
        if (changed && store_.currentHeader()) created_ = store_.currentHeader()->ID_RPTI;
        return changed;
    }

    std::int64_t created() const { return created_; }

private:
    reports::IReportEditor& editor_;
    reports::ReportStore& store_;
    std::int64_t created_ = -1;
};

}  // namespace

NewReportCommands::NewReportCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule,
                                     platform::IUserInteraction& ui)
    : QObject(&window),
      window_(window),
      dataModule_(dataModule),
      protocol_(ui, &window),
      import_(dataModule.reportStore(), protocol_),
      editor_(dataModule, platform::EventSubscriber(), &window)
{
    create_ = new QAction(window.style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Создать"), this);
    createLike_ = new QAction(QStringLiteral("Создать на подобие"), this);
    connect(create_, &QAction::triggered, this, [this] { createReport(false); });
    connect(createLike_, &QAction::triggered, this, [this] { createReport(true); });
    window.addReportAction(app::ReportCommand::Create, create_);
    window.addReportAction(app::ReportCommand::CreateLike, createLike_);
}

void NewReportCommands::createReport(bool asCopy)
{
    QAction* action = asCopy ? createLike_ : create_;
    // A disabled action does nothing, so the window's enabling rules also hold when createReport
    // is called directly.
    if (!action->isEnabled()) return;
    auto& store = dataModule_.reportStore();
    CreatedReportRecorder recorder(editor_, store);
    window_.runKeepingReportPosition([&] {
        TfrmRepKeyAttr dialog(store, nullptr, &window_);
        // The dialog, the import and the recorder serve this run only: the store forgets them on every way out.
        struct CreationScope {
            reports::ReportStore& store;
            ReportEditorWindow& editor;
            ~CreationScope()
            {
                store.setNewReportDialog(nullptr);
                store.setImport(nullptr);
                store.setEditor(&editor);
            }
        } scope{store, editor_};
        store.setNewReportDialog(&dialog);
        store.setImport(&import_);
        store.setEditor(&recorder);
        store.CreateReport(asCopy);
    });
    // Only a positive ID counts as created. At -1 nothing was saved, and the list keeps its
    // focused row.
    if (recorder.created() > 0) window_.focusReport(recorder.created());
}

}  // namespace ovidat::ui
