/*
 * Runs the GUI side of start-up and shutdown. CreateDataModules builds the connection dialog, the
 * data module, the key prompt and the certificate chooser, and wires them together. OpenDatabase,
 * the login dialog and RunMainWindow all use that data module, and RunMainWindow dereferences it
 * unchecked, so CreateDataModules must come first. activeWindow_ holds whichever modal or main
 * window is running, so that ActivateMainWindow can bring it to the front. DestroyDataModules
 * releases the module before the dialog it refers to.
 */
#include "ui/GuiStartupHost.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include "app/DataBaseDataModule.h"
#include "app/EnvironmentChecks.h"
#include "platform/SessionState.h"
#include "app/StartupLoading.h"
#include "ui/SecretText.h"
#include "ui/FrmLoginDialog.h"
#include "ui/FrmSyncFTList.h"
#include "ui/LoadScreen.h"
#include "ui/NotificationDialog.h"
#include "ui/FrmTemplateList.h"
#include "ui/TerminationSignals.h"

namespace ovidat::ui {

GuiStartupHost::GuiStartupHost() = default;
GuiStartupHost::~GuiStartupHost() = default;

app::ExceptionHandler* GuiStartupHost::ErrorHandler()
{
    // Null before CreateDataModules and after DestroyDataModules.
    return dataModule_ ? &dataModule_->errorHandler() : nullptr;
}

void GuiStartupHost::CreateDataModules(platform::SessionState& state)
{
    state_ = &state;
    // The dialog is created before the data module because the module is handed a reference to it
    // while the host keeps ownership.
    connectionDialog_ = std::make_unique<DatabaseConfigDialog>(ui_, app::IsEmbeddedServer());
    dataModule_ = std::make_unique<app::TDataBaseDataModule>(ui_, *connectionDialog_);
    dataModule_->DataBase().params().waitObserver = &connectWait_;
    auto& session = dataModule_->session();
    session.FRunAsUpdateService = state.FRunAsUpdateService;
    session.FNeedClearAppUpdate = state.FNeedClearAppUpdate;
    session.FVersionSoftware = state.FVersionSoftware;
    session.FHashSoftware = state.FHashSoftware;
    keyPrompt_ = std::make_unique<PersonalKeyPrompt>();
    attrCertChooser_ = std::make_unique<AttrCertChooser>();
    // The prompt and chooser stay owned by the host; crypto only receives raw pointers.
    dataModule_->crypto().setKeyPrompt(keyPrompt_.get());
    dataModule_->crypto().setChooser(attrCertChooser_.get());
}

void GuiStartupHost::DestroyCryptoAPI()
{
    if (dataModule_) dataModule_->DestroyCryptoAPI();
}

bool GuiStartupHost::OpenDatabase()
{
    // A live dataModule_ means CreateDataModules has already run, so state_ is set when it is
    // dereferenced below.
    if (!dataModule_ || !dataModule_->OpenDatabase()) return false;
    // The sequence decides the login on its own copy of the state.
    state_->FIsPersonalMode = dataModule_->session().FIsPersonalMode;
    return true;
}

bool GuiStartupHost::IsIdentifiedUser(const std::string& userName, const std::string& password)
{
    return dataModule_ && dataModule_->IsIdentifiedUser(userName, password);
}

app::ModalResult GuiStartupHost::ShowLoginDialog(app::LoginDialogData& dialog)
{
    TfrmLoginDialog window(dialog.OnLogin);
    window.setUserName(qs(dialog.UserName));
    window.setPassword(qs(dialog.Password.str()));
    // While exec runs, an activation request raises this dialog; it is cleared afterwards so later
    // requests find no window.
    activeWindow_ = &window;
    const int result = window.exec();
    activeWindow_ = nullptr;
    // On cancel, the caller's UserName and Password are left unchanged.
    if (result != QDialog::Accepted) return app::ModalResult::Cancel;
    dialog.UserName = str(window.UserName());
    dialog.Password = secretText(*window.passwordEdit());
    return app::ModalResult::Ok;
}

// Comes on the instance lock's listener thread: the window is raised on the GUI thread.
void GuiStartupHost::ActivateMainWindow()
{
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            // The window may have closed between queuing and running, leaving a null pointer.
            QWidget* window = activeWindow_.data();
            if (window == nullptr) return;
            if (window->isMinimized()) window->showNormal();
            window->raise();
            window->activateWindow();
        },
        Qt::QueuedConnection);
}

void GuiStartupHost::RunMainWindow(app::MainWindowKind kind)
{
    if (kind == app::MainWindowKind::SyncFTList) {
        // The unattended station: the synchronisation window is the main window.
        TfrmSyncFTList station(*dataModule_);
        activeWindow_ = &station;
        // A termination signal rejects the station, which ends exec just as a normal close would.
        TerminationSignals termination([&station](int) { station.reject(); });
        station.exec();
        activeWindow_ = nullptr;
        return;
    }
    TfrmTemplateList window(*dataModule_, ui_);
    activeWindow_ = &window;
    window.setAttribute(Qt::WA_QuitOnClose, true);
    window.showMaximized();
    // Once the main window is shown: the start-up loading window (setting LoadOnStart).
    QTimer::singleShot(0, &window, [this, &window] {
        TLoadScreen screen(&window);
        NotificationDialog notifications(&window);
        if (!app::UpdateCerAndCrlOnStart(*dataModule_, screen, &notifications)) {
            QApplication::exit(0);
            return;
        }
        window.RefreshTemplateList(true);
    });
    // A termination request ends the session without the exit question; the shutdown
    // that follows the event loop detaches the database as after a normal close.
    TerminationSignals termination([](int) { QApplication::exit(0); });
    QApplication::exec();
    activeWindow_ = nullptr;
}

void GuiStartupHost::DestroyDataModules()
{
    // The module goes first because it refers to the connection dialog.
    dataModule_.reset();
    connectionDialog_.reset();
}

}  // namespace ovidat::ui
