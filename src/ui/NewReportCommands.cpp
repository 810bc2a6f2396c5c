#include "ui/NewReportCommands.h"

#include <QAction>
#include <QStyle>

#include "app/DataBaseDataModule.h"
#include "app/EventSubscriber.h"
#include "app/MainWindowRules.h"
#include "ui/FrmRepKeyAttr.h"
#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

NewReportCommands::NewReportCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule,
                                     app::IUserInteraction& ui)
    : QObject(&window),
      window_(window),
      dataModule_(dataModule),
      protocol_(ui, &window),
      import_(dataModule.reportStore(), protocol_),
      editor_(dataModule, app::EventSubscriber(), &window)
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
    if (!action->isEnabled()) return;
    auto& store = dataModule_.reportStore();
    window_.runKeepingReportPosition([&] {
        TfrmRepKeyAttr dialog(store, nullptr, &window_);
        // The dialog and the import serve this run only: the store forgets them on every way out.
        struct CreationScope {
            reports::ReportStore& store;
            ~CreationScope()
            {
                store.setNewReportDialog(nullptr);
                store.setImport(nullptr);
            }
        } scope{store};
        store.setNewReportDialog(&dialog);
        store.setImport(&import_);
        store.setEditor(&editor_);
        store.CreateReport(asCopy);
    });
}

}  // namespace ovidat::ui
