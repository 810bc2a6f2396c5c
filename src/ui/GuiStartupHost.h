/*
 * Declares the desktop implementation of app::IStartupHost: it answers the start-up sequence's
 * calls with Qt message boxes, a connection dialog and wait window, key and attribute-certificate
 * prompts, the database data module and the main window. The host owns every dialog and the data
 * module, and state_ starts out null.
 */
#pragma once

#include <QPointer>
#include <memory>

#include "app/IStartupHost.h"
#include "ui/ConnectWaitWindow.h"
#include "ui/AttrCertSelector.h"
#include "ui/DlgPersonalKey.h"
#include "ui/FrmDatabaseConfig.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TfrmTemplateList;

// The start-up host of the desktop program: message boxes, the data module with the
// connection dialog, the login dialog, the main window and its activation.
class GuiStartupHost : public app::IStartupHost {
public:
    GuiStartupHost();
    // The destructor is declared here and defined in the source file because unique_ptr members of
    // forward-declared types such as TDataBaseDataModule need the complete type wherever they are
    // destroyed.
    ~GuiStartupHost() override;

    platform::IUserInteraction& Interaction() override { return ui_; }
    app::ExceptionHandler* ErrorHandler() override;
    bool IsSelfRunAsApplication() override;
    bool ExistsUpdateApplication() override;
    void ApplyUpdateApplication() override;
    void CreateDataModules(platform::SessionState& state) override;
    bool OpenDatabase() override;
    app::ModalResult ShowLoginDialog(app::LoginDialogData& dialog) override;
    void ActivateMainWindow() override;
    void RunMainWindow(app::MainWindowKind kind) override;
    void DestroyDataModules() override;
    void DestroyCryptoAPI() override;

    bool IsIdentifiedUser(const std::string& userName, const std::string& password);
    // A non-owning view of dataModule_; it is null while the unique_ptr holds nothing, and the
    // host keeps ownership.
    app::TDataBaseDataModule* dataModule() const { return dataModule_.get(); }

private:
    QtUserInteraction ui_;
    ConnectWaitWindow connectWait_;
    std::unique_ptr<DatabaseConfigDialog> connectionDialog_;
    std::unique_ptr<PersonalKeyPrompt> keyPrompt_;
    std::unique_ptr<AttrCertChooser> attrCertChooser_;
    std::unique_ptr<app::TDataBaseDataModule> dataModule_;
    // A QPointer turns null by itself when its widget is destroyed, so a window closed elsewhere
    // leaves no dangling pointer here.
    QPointer<QWidget> activeWindow_;
    platform::SessionState* state_ = nullptr;
};

}  // namespace ovidat::ui
