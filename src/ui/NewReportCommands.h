#pragma once

#include <QObject>

#include "workflow/CsvReportImport.h"
#include "ui/LoadProtocol.h"
#include "ui/ReportEditorWindow.h"

class QAction;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TfrmTemplateList;

// "Создать" and its drop-down "Создать на подобие" of the main window: the report store's
// creation with the attributes dialog, the CSV import with its protocol window and the
// report editor. Owned by the window; the window enables the actions by their rules.
class NewReportCommands : public QObject {
    Q_OBJECT
public:
    NewReportCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule, platform::IUserInteraction& ui);

    QAction* createAction() const { return create_; }
    QAction* createLikeAction() const { return createLike_; }

    // Creates a report (a copy of the focused one with asCopy) and re-reads the report list;
    // a report saved by the editor gets the focus, otherwise the focused row stays.
    void createReport(bool asCopy);

    ReportEditorWindow& editor() { return editor_; }

private:
    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    LoadProtocolWindow protocol_;
    workflow::CsvReportImport import_;
    ReportEditorWindow editor_;
    QAction* create_ = nullptr;
    QAction* createLike_ = nullptr;
};

}  // namespace ovidat::ui
