/*
 * Drives the administrator's and a user's windows against a server database to check that rights
 * granted through the UI take effect. The single test logs in as "sa" and first finds the unit
 * window read-only, then grants function 2, adds two units, and builds a user, a role and a
 * narrowed right in the rights window. A second data module then logs in as that user and checks
 * both the access queries and what the main window enables, refuses or offers. Each modal window
 * is answered by a timer that is scheduled before the triggering action, because the action blocks
 * in the dialog's own event loop. init skips the test unless the test server is reachable. cleanup
 * drops the workstation before the database.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "DbTestDatabase.h"
#include "UiTestSupport.h"
#include "platform/IniStorage.h"
#include "models/RecordTableModel.h"
#include "models/RightsTreeModel.h"
#include "models/UnitListModel.h"
#include "ui/FrESNList.h"
#include "ui/FrFuncsOfRole.h"
#include "ui/FrRightsList.h"
#include "ui/FrSelectFuncOrRole.h"
#include "ui/FrUserAttr.h"
#include "ui/FrUserList.h"
#include "ui/FrmESNAttr.h"
#include "ui/FrmFTESNSelect.h"
#include "ui/FrmRepKeyAttr.h"
#include "ui/FrmTemplateList.h"

using ovidat::platform::Answer;
using ovidat::app::MainCommand;
using ovidat::app::ReportCommand;
using ovidat::test::UiWorkstation;
using namespace ovidat::ui;

namespace {

// Id under which the template is inserted; every access query below asks about this same template.
constexpr std::int64_t kTemplate = 1101;
// Unit that ends up as the only scope of ivanov's function 5; its code is what the scope row and
// the "Создать" combo must show.
constexpr const char* kUnit = "123456789012";
// Second unit, added so that the unit list has two rows and the "Создать" combo has something to
// leave out.
constexpr const char* kOtherUnit = "210987654321";
// Compared byte for byte with the last message after a refused command, so the CRLF and the
// trailing spaces matter.
constexpr const char* kRefusal =
    "У Вас нет прав на выполнение данной функции.\r\nОбратитесь к администратору Комплекса.  ";

// Runs `answer` on the next modal window of type Window once it is shown; a window the
// answer leaves open is closed so that the test goes on and reports.
template <class Window>
void whenShown(std::function<void(Window&)> answer, int triesLeft = 200)
{
    // The lambda runs inside whatever event loop is spinning, including the nested loop of a modal
    // dialog opened by the action that follows the call.
    QTimer::singleShot(10, [answer = std::move(answer), triesLeft]() mutable {
        // Only the active modal widget is checked, so a non-modal window or a modal one of another
        // type is never answered.
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible()) {
            // Each retry schedules a new single shot with one try fewer; with the default 200
            // tries at 10 ms, polling lasts about two seconds, after which answer is never called.
            if (triesLeft > 0) whenShown<Window>(std::move(answer), triesLeft - 1);
            return;
        }
        answer(*window);
        // A QVERIFY or QCOMPARE that fails inside answer only returns from the lambda, so the
        // dialog may still be open; rejecting it lets the blocked action return and the failure
        // get reported.
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible()) {
            qWarning("dialog left open");
            dialog->reject();
        }
    });
}

// Selects the rows of a selection frame whose first column holds one of the ids, then OK.
void pickIds(TfrmCommon& host, const QStringList& ids)
{
    auto* frame = host.findChild<TfrSelectFuncOrRole*>();
    QVERIFY(frame != nullptr);
    auto* view = frame->view();
    // Cleared first so that only the rows for ids end up selected, whatever the frame preselected.
    view->clearSelection();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        // Matches on the text of column 0 and selects whole rows, which is what SelectedIdList
        // reads.
        if (ids.contains(view->model()->index(row, 0).data().toString()))
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Fails before OK if any id is not a row of the model, since fewer rows then get selected than
    // ids were given.
    QCOMPARE(frame->SelectedIdList().size(), static_cast<std::size_t>(ids.size()));
    host.okButton()->click();
}

// Selects the row of a table whose first column holds the text.
void focusRow(QAbstractItemView& view, const QString& text)
{
    // Linear scan; the first row whose column 0 matches is made current.
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        if (view.model()->index(row, 0).data().toString() == text) {
            view.setCurrentIndex(view.model()->index(row, 0));
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only; the caller goes on.
    QFAIL(qPrintable("row not found: " + text));
}

// Grants functions directly to the focused user through "Выбор функции".
void grantFunctions(TfrRightsList& rights, const QStringList& ids)
{
    // Registered before the trigger, because the trigger blocks until the selection window closes.
    whenShown<TfrmCommon>([ids](TfrmCommon& host) {
        QCOMPARE(host.windowTitle(), QStringLiteral("Выбор функции"));
        pickIds(host, ids);
    });
    rights.addFunctionAction()->trigger();
}

// Focuses the direct function node of the rights tree with the given caption.
void focusFunction(TfrRightsList& rights, const QString& name)
{
    auto* model = rights.treeView()->model();
    // Row 0 of the tree is the node holding directly granted functions; only its children are
    // searched by caption.
    const QModelIndex direct = model->index(0, 0);
    for (int row = 0; row < model->rowCount(direct); ++row) {
        if (model->index(row, 0, direct).data().toString() == name) {
            rights.treeView()->setCurrentIndex(model->index(row, 0, direct));
            return;
        }
    }
    QFAIL(qPrintable("function not granted: " + name));
}

// Narrows the focused right's only scope row, the default one of a new right, to
// (template, unit) through "Выбор макета и ОКПО".
void narrowScope(TfrRightsList& rights, const QString& templateName, const QString& unitName)
{
    // Both combos are searched with MatchContains, so a name matches an item that also carries a
    // code.
    whenShown<TfrmFTESNSelect>([templateName, unitName](TfrmFTESNSelect& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор макета и ОКПО"));
        const int templateRow = dialog.templateCombo()->findText(templateName, Qt::MatchContains);
        const int unitRow = dialog.unitCombo()->findText(unitName, Qt::MatchContains);
        // If either entry is missing, the lambda returns here and whenShown rejects the dialog,
        // leaving the scope unchanged.
        QVERIFY(templateRow >= 0 && unitRow >= 0);
        dialog.templateCombo()->setCurrentIndex(templateRow);
        dialog.unitCombo()->setCurrentIndex(unitRow);
        dialog.okButton()->click();
    });
    // These checks run before the dialog opens: a freshly granted right has exactly one scope row,
    // "Все ОКПО".
    QCOMPARE(rights.scopeView()->model()->rowCount(), 1);
    QCOMPARE(rights.scopeView()->model()->index(0, 0).data().toString(), QStringLiteral("Все ОКПО"));
    rights.scopeView()->setCurrentIndex(rights.scopeView()->model()->index(0, 0));
    // Editing the current scope row opens the dialog answered above; after it closes, the row
    // shows the unit code instead of "Все ОКПО".
    rights.editScopeAction()->trigger();
}

// Adds a unit through the unit dialog of the unit window.
void addUnit(TfrESNList& frame, const char* code, const QString& name)
{
    whenShown<TfrmESNAttr>([code, name](TfrmESNAttr& dialog) {
        // The code is typed as key events, while the name is set directly on the plain text edit.
        QTest::keyClicks(dialog.codeEdit(), QString::fromLatin1(code));
        dialog.nameEdit()->setPlainText(name);
        dialog.okButton()->click();
    });
    frame.actAdd()->trigger();
}

// Opens the unit window through the main window's "ОКПО" and hands its frame to `check`.
bool openUnits(TfrmTemplateList& window, const std::function<void(TfrESNList&)>& check)
{
    // Stays false if the window never shows or turns out not to be the unit window, so the caller
    // can tell the check never ran.
    bool opened = false;
    whenShown<TfrmCommon>([&opened, check](TfrmCommon& host) {
        // static_cast assumes the frame is a TfrESNList; the objectName test on the next line is
        // what decides whether check is called.
        auto* frame = static_cast<TfrESNList*>(host.frame());
        opened = frame != nullptr && host.objectName() == QStringLiteral("frmESNList");
        if (opened) check(*frame);
        // The window is closed whether or not check passed, so that the trigger below returns.
        host.closeButton()->click();
    });
    // Blocks until the unit window is closed by the answer above.
    window.mainAction(MainCommand::Units)->trigger();
    return opened;
}

}  // namespace

class ServerAccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ovidat::test::ServerSchemaDatabase> server_;
    // Holds the administrator's data module and the UI stub whose messages and questions the
    // checks count.
    std::unique_ptr<UiWorkstation> station_;

    // The administrator gives himself function 2 in the rights window.
    void grantUnitsToAdministrator()
    {
        // A separate rights window, closed at the end so that the next openUnits sees the new
        // right.
        auto hostSelf = CreateUserListWindow(*station_->dataModule, nullptr);
        QVERIFY(hostSelf != nullptr);
        hostSelf->show();
        auto& self = *static_cast<TfrUserList*>(hostSelf->frame());
        // "sa" must be the current row, so that the function goes to the administrator and not to
        // another user.
        focusRow(*self.userTable(), QStringLiteral("sa"));
        grantFunctions(*self.rightsList(), {"2"});
        hostSelf->closeButton()->click();
    }

    // The administrator's rights window: user ivanov with a password, role "Отправители"
    // with functions 6 and 11, function 5 narrowed to (template, unit "Завод").
    void administerUser()
    {
        auto host = CreateUserListWindow(*station_->dataModule, nullptr);
        QVERIFY(host != nullptr);
        host->show();
        auto& list = *static_cast<TfrUserList*>(host->frame());
        auto& rights = *list.rightsList();

        // Answers the user attribute dialog that is opened by addUserAction on the next line.
        whenShown<TfrmCommon>([](TfrmCommon& dialog) {
            auto* frame = dialog.findChild<TFrUserAttr*>();
            QTest::keyClicks(frame->loginEdit(), "ivanov");
            QTest::keyClicks(frame->passwordEdit(), "Secret1");
            frame->nameEdit()->setText(QStringLiteral("Иванов И.И."));
            dialog.okButton()->click();
        });
        list.addUserAction()->trigger();

        // Tab 1 holds the roles; the role is created there and functions 6 and 11 are added to it.
        list.tabs()->setCurrentIndex(1);
        auto* roles = list.rolesFrame();
        QVERIFY(roles != nullptr);
        whenShown<TfrmCommon>([](TfrmCommon& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Атрибуты роли"));
            dialog.findChildren<QLineEdit*>().value(0)->setText(QStringLiteral("Отправители"));
            dialog.okButton()->click();
        });
        roles->addRoleAction()->trigger();
        whenShown<TfrmCommon>([](TfrmCommon& dialog) { pickIds(dialog, {"6", "11"}); });
        roles->addFunctionAction()->trigger();
        // Two rows confirm that both picked functions were granted to the role.
        QCOMPARE(roles->functionView()->model()->rowCount(), 2);

        // Back on the users tab, ivanov must be focused so that function 5 and the role go to him.
        list.tabs()->setCurrentIndex(0);
        focusRow(*list.userTable(), QStringLiteral("ivanov"));
        grantFunctions(rights, {"5"});
        focusFunction(rights, QStringLiteral("Формирование отчета"));
        narrowScope(rights, QStringLiteral("Отчет о численности"), QStringLiteral("Завод"));
        QCOMPARE(rights.scopeView()->model()->rowCount(), 1);
        // After narrowing, the single scope row shows the unit code instead of "Все ОКПО".
        QCOMPARE(rights.scopeView()->model()->index(0, 0).data().toString(), QString::fromLatin1(kUnit));
        whenShown<TfrmCommon>([](TfrmCommon& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор роли"));
            dialog.okButton()->click();  // the only role is preselected
        });
        rights.addRoleAction()->trigger();
        // Two top-level nodes: the direct functions and the role just added.
        QCOMPARE(rights.treeModel()->rowCount(), 2);
        ovidat::test::saveScreenshot(*host, "server-access-rights.png");
        host->closeButton()->click();
    }

    // A second connection logged in as ivanov: "Права" refused, "ОКПО" read-only, "Создать"
    // offers only the unit of his scope, template deletion (function 4) refused.
    void checkUserWindow()
    {
        // A separate data module with its own connection, sharing the UI stub and connection
        // dialog of the workstation.
        ovidat::app::TDataBaseDataModule user(station_->ui, station_->connectionDialog);
        QVERIFY(user.OpenDatabase());
        // A wrong password is rejected before the right one identifies ivanov.
        QVERIFY(!user.IsIdentifiedUser("ivanov", "wrong"));
        QVERIFY(user.IsIdentifiedUser("ivanov", "Secret1"));
        auto& rights = user.accessRights();
        // Arguments are function, unit code and template id; function 5 is limited to kUnit.
        QVERIFY(rights.IsAccessExist(5, kUnit, false, -1, kTemplate));
        QVERIFY(rights.IsAccessExist(6, kUnit, false, -1, kTemplate));  // 5 includes viewing
        // The same function on another unit code is refused because of the narrowed scope.
        QVERIFY(!rights.IsAccessExist(5, "999999999999", false, -1, kTemplate));
        QVERIFY(rights.IsAccessExist(11, "999999999999", false, -1, kTemplate));  // the role keeps its default scope
        // Function 7 was granted neither directly nor through the role.
        QVERIFY(!rights.IsAccessExist(7, kUnit, false, -1, kTemplate));
        {
            TfrmTemplateList window(user, station_->ui);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QAction* rightsCommand = window.mainAction(MainCommand::Rights);
            // The command is visible and enabled even without the right; the refusal comes only
            // when it is triggered.
            QVERIFY(rightsCommand->isVisible() && rightsCommand->isEnabled());
            // The message count is taken first, so that exactly one new message must appear.
            const auto shown = station_->ui.messages().size();
            rightsCommand->trigger();
            QCOMPARE(station_->ui.messages().size(), shown + 1);
            QCOMPARE(station_->ui.messages().back().text, std::string(kRefusal));
            // ivanov lacks function 2, so the unit window opens read-only with both units listed.
            QVERIFY(openUnits(window, [](TfrESNList& frame) {
                QVERIFY(frame.IsReadOnly());
                QVERIFY(!frame.actAdd()->isEnabled());
                QCOMPARE(frame.model()->rowCount(), 2);
            }));
            // "Создать" offers only the unit of the function 5 scope.
            QStringList offered;
            whenShown<TfrmRepKeyAttr>([&offered](TfrmRepKeyAttr& dialog) {
                for (int row = 0; row < dialog.unitBox()->count(); ++row) offered << dialog.unitBox()->itemText(row);
                // The item texts are collected before rejecting, so nothing is created.
                dialog.reject();
            });
            window.reportAction(ReportCommand::Create)->trigger();
            // Only kUnit is offered, because function 5 is limited to it.
            QCOMPARE(offered.size(), 1);
            QVERIFY(offered.front().contains(QString::fromLatin1(kUnit)));
            // Delete stays enabled; the refusal shows when it is triggered.
            QVERIFY(window.templateDeleteAction()->isEnabled());
            const auto questions = station_->ui.questions().size();
            window.templateDeleteAction()->trigger();
            // No confirmation question is asked; the command is refused before reaching one.
            QCOMPARE(station_->ui.questions().size(), questions);
            QCOMPARE(station_->ui.messages().back().text, std::string(kRefusal));
            ovidat::test::saveScreenshot(window, "server-access-user.png");
            window.close();
        }
        // Reached after the window has been destroyed at the end of the block above.
        user.CloseDataBase();
    }

private slots:
    void init()
    {
        // QSKIP ends the test function here, so server_ and station_ stay empty for cleanup.
        if (!ovidat::test::ServerSchemaDatabase::serverAvailable())
            QSKIP("no test server (scripts/firebird-server start)");
        server_ = std::make_unique<ovidat::test::ServerSchemaDatabase>();
        station_ = std::make_unique<UiWorkstation>();
        // The server's connection string and password are written to the settings before the test
        // opens the workstation.
        ovidat::platform::TIniStorage settings(&station_->ui);
        settings.setDBName(server_->connectionString());
        settings.setTaimyr(ovidat::test::testServerPassword());
    }

    void cleanup()
    {
        // The workstation goes first, then the database it was connected to.
        station_.reset();
        server_.reset();
    }

    // The administrator creates a unit, a user, a role and a limited right from the windows
    // alone; the user's own main window then offers exactly what these rights allow.
    void administratorGrantsAndUserSeesThem()
    {
        auto& admin = *station_->dataModule;
        QVERIFY(station_->open());
        // A server connection, not personal mode, is what makes the rights checks apply.
        QVERIFY(!admin.session().FIsPersonalMode);
        QVERIFY(admin.IsIdentifiedUser("sa", ""));
        // Inserted before the main window is built, so that the template already exists.
        station_->insertTemplate("small.xml", kTemplate);
        {
            TfrmTemplateList window(admin, station_->ui);
            // Before function 2 is granted, even the administrator sees the unit window read-only.
            QVERIFY(openUnits(window, [](TfrESNList& frame) { QVERIFY(frame.IsReadOnly()); }));
            grantUnitsToAdministrator();
            const bool unitAdded = openUnits(window, [](TfrESNList& frame) {
                QVERIFY(!frame.IsReadOnly());
                // Each unit goes through the unit dialog; the row count below checks that both
                // were stored.
                addUnit(frame, kUnit, QStringLiteral("Завод"));
                addUnit(frame, kOtherUnit, QStringLiteral("Фабрика"));
                QCOMPARE(frame.model()->rowCount(), 2);
            });
            QVERIFY(unitAdded);
            administerUser();
            // Written to the settings before the administrator's window is destroyed at the end of
            // the block.
            ovidat::platform::TIniStorage().setAskBeforeExitFromApp(false);
        }
        // Runs after the administrator's window is gone, on the rights saved above.
        checkUserWindow();
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the timers need.
QTEST_MAIN(ServerAccessTest)
#include "ServerAccessTest.moc"
