/*
 * Qt Test cases that drive the access-rights windows: the user attribute dialog, the function or
 * role selection dialog, the user list window with its rights tree, scope rows and role tab, and
 * the main window's "Права" command. Each test builds its own AdminStation, seeds rows by SQL or
 * through RightStore, then works the widgets and checks both the widgets and the database. Dialogs
 * open modally inside the call under test, so onNextDialog must be armed before that call and its
 * check must close the dialog. Yes/no questions are answered by calling station.ui.setNextAnswer
 * before the triggering action, and the questions and messages shown are read back from
 * station.ui.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "access/AccessContext.h"
#include "access/RightStore.h"
#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/RecordTableModel.h"
#include "models/RightsTreeModel.h"
#include "ui/FrFuncsOfRole.h"
#include "ui/FrRightsList.h"
#include "ui/FrRoleAttr.h"
#include "ui/FrSelectFuncOrRole.h"
#include "ui/FrUserAttr.h"
#include "ui/FrUserList.h"
#include "ui/FrmFTESNSelect.h"
#include "ui/FrmTemplateList.h"

using ovidat::access::RightTarget;
using ovidat::access::ScopeRecord;
using ovidat::platform::Answer;
using ovidat::test::UiWorkstation;
using namespace ovidat::ui;

namespace {

// Runs the check on the next modal dialog once it is shown; the check closes it.
void onNextDialog(std::function<void(QWidget*)> check)
{
    // A zero timer fires on the first event loop pass, which is the modal dialog's own loop once
    // its exec has started, so the dialog is already the active modal widget by then.
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget* dialog = QApplication::activeModalWidget();
        // With no dialog open, only a warning is printed; the test's own checks, such as its
        // "checked" flag, then report the failure.
        if (dialog == nullptr) {
            qWarning("no modal dialog");
            return;
        }
        // A failed QVERIFY or QCOMPARE inside the check returns from the lambda only, not from the
        // test slot, so the dialog can still be open here.
        check(dialog);
        // A failed check leaves the dialog open: close it so the test goes on and reports.
        if (auto* open = qobject_cast<QDialog*>(dialog); open != nullptr && open->isVisible()) {
            qWarning("dialog left open");
            open->reject();
        }
    });
}

// Returns the first descendant of that frame type, or nullptr when the dialog holds none.
template <class Frame>
Frame* frameIn(QWidget* dialog)
{
    return dialog->findChild<Frame*>();
}

// A workstation on an embedded database treated as a server attachment, with
// the built-in administrator logged in.
struct AdminStation {
    // The workstation is opened in the constructor, so every AdminStation method assumes an open
    // database.
    UiWorkstation station;
    AdminStation()
    {
        // qFatal ends the whole run, because no test can go on without the database.
        if (!station.open()) qFatal("database not opened");
        auto& session = station.dataModule->session();
        // Personal mode off makes the session a server attachment; user id 0 with login "sa" is
        // the built-in administrator that the tests later focus as user 0.
        session.FIsPersonalMode = false;
        session.FCurrentUserId = 0;
        session.FCurrentUserLogin = "sa";
    }
    ovidat::access::AccessContext& context() { return station.dataModule->accessContext(); }

    // Runs one statement in the data module's write transaction and commits it; commit is reached
    // only after the statement has executed.
    void execute(const std::string& sql)
    {
        auto& write = station.dataModule->WriteTransaction();
        ovidat::db::WriteTransactionGuard guard(write);
        ovidat::db::Statement(write, sql).execute();
        guard.commit();
    }
    std::string password(std::int64_t userId)
    {
        ovidat::db::Statement query(context().reader(),
                                    "SELECT COALESCE(PASSWORD, '<null>') AS P FROM USERS WHERE ID_USER = :ID");
        query.setInt64("ID", userId);
        auto rows = query.open();
        return rows.next() ? rows.text("P") : std::string("<none>");
    }
    std::int64_t userIdOf(const std::string& login)
    {
        ovidat::db::Statement query(context().reader(), "SELECT ID_USER FROM USERS WHERE LOGIN = :LOGIN");
        query.setText("LOGIN", login);
        auto rows = query.open();
        // Gives -1 when no user has that login; callers check for a positive id.
        return rows.next() ? rows.int64("ID_USER") : -1;
    }
};

// A user "petrov" (id 5) with function 1, function 4 and a role with functions 7 and 9.
void seedRights(AdminStation& admin, ovidat::access::RightStore& rights)
{
    // Users, roles, role functions and the unit are written directly; the three grants at the end
    // go through RightStore. The unit row is the "Завод" picked in the scope dialog of
    // treeRebuildKeepsFocus.
    admin.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (5, 'petrov', 'Петров П.П.')");
    admin.execute("INSERT INTO ROLES (ID_ROLE, NAME) VALUES (20, 'Согласующий')");
    admin.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (7, 20)");
    admin.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (9, 20)");
    admin.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('123456789012', 'Завод')");
    // RightTarget is built as {function, role}: these two grant functions 1 and 4 directly, and
    // the third grants role 20.
    rights.GrantRight(5, RightTarget{1, std::nullopt});
    rights.GrantRight(5, RightTarget{4, std::nullopt});
    rights.GrantRight(5, RightTarget{std::nullopt, 20});
}

// Grants a function without any dialog, as an administration tool would.
void grantFunction(ovidat::access::AccessContext& context, std::int64_t userId, std::int64_t functionId)
{
    // RightStore needs a UserStore, a RoleStore and the dialogs they were built with; here the
    // dialogs are only constructed, never shown, and every store is discarded after the one grant.
    UserAttrDialog userDialog(nullptr);
    RoleAttrDialog roleDialog(nullptr);
    SelectFuncOrRoleDialog selectDialog(nullptr);
    FTESNSelectDialog scopeDialog(nullptr);
    ovidat::access::UserStore users(context, userDialog);
    ovidat::access::RoleStore roles(context, roleDialog, selectDialog);
    ovidat::access::RightStore(context, users, roles, selectDialog, scopeDialog)
        .GrantRight(userId, RightTarget{functionId, std::nullopt});
}

// Display text of a tree node, used to identify nodes by their captions.
QString caption(const QModelIndex& index)
{
    return index.data().toString();
}

}  // namespace

// Each private slot is a separate test run by QTEST_MAIN, and each one builds its own
// AdminStation.
class AccessWindowsTest : public QObject {
    Q_OBJECT

    static TfrUserList* userList(TfrmCommon& host) { return static_cast<TfrUserList*>(host.frame()); }

    // QVERIFY here returns from this helper only, so a missing user does not stop the test.
    // Setting the current index in the table is what moves the rights tree to that user.
    static void focusUser(TfrUserList& list, std::int64_t userId)
    {
        const int row = list.userModel()->rowOf(userId);
        QVERIFY(row >= 0);
        list.userTable()->setCurrentIndex(list.userModel()->index(row, 0));
    }

    // child -1 addresses the group node itself; any other value addresses that child under the
    // group.
    static QModelIndex node(TfrRightsList& rights, int group, int child = -1)
    {
        return rights.treeModel()->indexOf({group, child});
    }

private slots:
    // OK works only with a login; the typed password is stored as a hash; an
    // existing user's dialog opens with an empty password field, and OK without
    // touching it keeps the stored password, while an emptied field removes it.
    void userDialogOkAndPassword()
    {
        // The dialog object is the one UserStore shows on EditUserListById, so the modal window
        // found by onNextDialog is its host.
        AdminStation admin;
        UserAttrDialog dialog(nullptr);
        ovidat::access::UserStore users(admin.context(), dialog);

        // Set inside the callback, so a dialog that never appeared fails the QVERIFY after the
        // call.
        bool checked = false;
        onNextDialog([&](QWidget* window) {
            auto* dialogHost = qobject_cast<TfrmCommon*>(window);
            auto* frame = frameIn<TFrUserAttr>(window);
            QVERIFY(dialogHost != nullptr && frame != nullptr);
            QCOMPARE(dialogHost->windowTitle(), QStringLiteral("Атрибуты пользователя"));
            QCOMPARE(dialogHost->objectName(), QStringLiteral("frmUserAttr"));
            // OK is not the default button, so Enter in the login field does not accept the
            // dialog, as checked after the Return key.
            QVERIFY(!dialogHost->okButton()->isDefault());
            QVERIFY(!dialogHost->okButton()->isEnabled());
            // A login of blanks alone still keeps OK disabled.
            QTest::keyClicks(frame->loginEdit(), "   ");
            QVERIFY(!dialogHost->okButton()->isEnabled());
            frame->loginEdit()->clear();
            QTest::keyClicks(frame->loginEdit(), "ivanov");
            QVERIFY(dialogHost->okButton()->isEnabled());
            QTest::keyClick(frame->loginEdit(), Qt::Key_Return);  // Enter goes on to the password
            QVERIFY(dialogHost->isVisible());
            QTest::keyClicks(frame->passwordEdit(), "Secret1");
            QCOMPARE(frame->passwordEdit()->echoMode(), QLineEdit::Password);
            frame->nameEdit()->setText(QStringLiteral("Иванов И.И."));
            checked = true;
            dialogHost->okButton()->click();
        });
        // Id -1 opens the dialog for a new user; the call returns true when it was accepted with
        // OK.
        QVERIFY(users.EditUserListById(-1));
        QVERIFY(checked);
        const std::int64_t id = admin.userIdOf("ivanov");
        QVERIFY(id > 0);
        const std::string hash = admin.password(id);
        // The stored value is neither NULL nor the typed text, and it is longer than 20
        // characters, which is how this test recognises a hash.
        QVERIFY(hash != "<null>" && hash != "Secret1" && hash.size() > 20);

        checked = false;
        onNextDialog([&](QWidget* window) {
            auto* dialogHost = qobject_cast<TfrmCommon*>(window);
            auto* frame = frameIn<TFrUserAttr>(window);
            QCOMPARE(frame->loginEdit()->text(), QStringLiteral("ivanov"));
            // An existing user's stored hash is never shown; the field starts empty.
            QVERIFY(frame->passwordEdit()->text().isEmpty());
            QVERIFY(dialogHost->okButton()->isEnabled());
            frame->nameEdit()->setText(QStringLiteral("Иванов Иван"));
            checked = true;
            dialogHost->okButton()->click();
        });
        QVERIFY(users.EditUserListById(id));
        QVERIFY(checked);
        // Accepting without touching the password field leaves the stored hash unchanged.
        QCOMPARE(admin.password(id), hash);
        QCOMPARE(QString::fromStdString(users.UserListQuery().current().NAME), QStringLiteral("Иванов Иван"));

        onNextDialog([&](QWidget* window) {
            auto* frame = frameIn<TFrUserAttr>(window);
            // Typing one character and deleting it edits the field to empty, which counts as
            // clearing the password, so NULL is stored.
            QTest::keyClicks(frame->passwordEdit(), "x");
            QTest::keyClick(frame->passwordEdit(), Qt::Key_Backspace);
            qobject_cast<TfrmCommon*>(window)->okButton()->click();
        });
        QVERIFY(users.EditUserListById(id));
        QCOMPARE(admin.password(id), std::string("<null>"));
    }

    // The selection dialog opens on the first row selected and hands the ids over
    // in the order they were picked; with nothing selected OK is disabled.
    void selectionDialogOrderAndOk()
    {
        ovidat::test::SettingsEnvironment environment;
        SelectFuncOrRoleDialog dialog(nullptr);
        onNextDialog([](QWidget* window) {
            auto* dialogHost = qobject_cast<TfrmCommon*>(window);
            auto* frame = frameIn<TfrSelectFuncOrRole>(window);
            QCOMPARE(dialogHost->windowTitle(), QStringLiteral("Выбор функции"));
            // Function 4 is the first row, so it starts selected and OK is enabled.
            QCOMPARE(frame->SelectedIdList(), (std::vector<std::int64_t>{4}));
            QVERIFY(dialogHost->okButton()->isEnabled());
            frame->view()->clearSelection();
            QVERIFY(!dialogHost->okButton()->isEnabled());
            auto* selection = frame->view()->selectionModel();
            const auto* model = frame->view()->model();
            // Row 2 (id 11) is picked before row 0 (id 4); the result {11, 4} follows the picking
            // order, not the row order.
            selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QVERIFY(dialogHost->okButton()->isEnabled());
            dialogHost->okButton()->click();
        });
        // Each entry is an id, a caption and an empty third field; the call returns the chosen ids
        // after OK.
        const auto chosen = dialog.Execute(
            "Выбор функции", {{4, "Удаление макета", ""}, {5, "Формирование отчета", ""}, {11, "Отправка отчета", ""}});
        QCOMPARE(chosen, (std::vector<std::int64_t>{11, 4}));
    }

    // "Удалить выбранный объект" is offered for a direct function and a role group,
    // never for "<Нет роли>" nor a function inside a role nor the administrator's
    // function 1; "Объекты" follows the node.
    void rightsTreeDeleteOffering()
    {
        AdminStation admin;
        auto host = CreateUserListWindow(*admin.station.dataModule, nullptr);
        QVERIFY(host != nullptr);
        QCOMPARE(host->windowTitle(), QStringLiteral("Управление правами доступа"));
        QCOMPARE(host->objectName(), QStringLiteral("frmUserList"));
        QVERIFY(host->VisibleEditModeIndicator());
        auto& list = *userList(*host);
        seedRights(admin, list.rightStore());
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QVERIFY(host->okButton()->isHidden() && !host->closeButton()->isHidden());
        QCOMPARE(list.tabs()->tabText(0), QStringLiteral("Пользователи и права "));
        // Two rows are listed: the administrator and petrov, who is seeded above.
        QCOMPARE(list.userModel()->rowCount(), 2);  // the administrator sees himself

        auto& rights = *list.rightsList();
        focusUser(list, 5);
        // For petrov, group 0 "<Нет роли>" holds the direct functions 1 and 4, and group 1 is role
        // 20.
        QCOMPARE(rights.treeModel()->rowCount(), 2);
        QCOMPARE(caption(node(rights, 0)), QStringLiteral("<Нет роли>"));
        QCOMPARE(caption(node(rights, 1)), QStringLiteral("Согласующий"));
        struct Case {
            int group, child;
            bool deletable, scopes;
        };
        // Cases are group, child, whether delete is offered, and whether the scope box shows. The
        // "<Нет роли>" header offers neither; petrov's function 1 can be deleted but has no
        // scopes; function 4 has both; the role group has both; a function inside the role has
        // neither.
        const Case cases[] = {
            {0, -1, false, false}, {0, 0, true, false}, {0, 1, true, true}, {1, -1, true, true}, {1, 0, false, false}};
        for (const auto& c : cases) {
            rights.treeView()->setCurrentIndex(node(rights, c.group, c.child));
            QCOMPARE(rights.deleteNodeAction()->isEnabled(), c.deletable);
            QCOMPARE(rights.scopeGroup()->isVisibleTo(&rights), c.scopes);
        }
        // A function 4 right limits templates only: no unit columns.
        rights.treeView()->setCurrentIndex(node(rights, 0, 1));
        // Column 0 (unit) is hidden for a templates-only right, while column 3 shows the template,
        // here "Все макеты".
        QVERIFY(rights.scopeView()->isColumnHidden(0));
        QVERIFY(!rights.scopeView()->isColumnHidden(3));
        QCOMPARE(rights.scopeView()->model()->index(0, 3).data().toString(), QStringLiteral("Все макеты"));

        // The built-in administrator's function 1 stays.
        focusUser(list, 0);
        rights.treeView()->setCurrentIndex(node(rights, 0, 0));
        QCOMPARE(caption(node(rights, 0, 0)), QStringLiteral("Администрирование прав"));
        QVERIFY(!rights.deleteNodeAction()->isEnabled());
        QVERIFY(!list.deleteUserAction()->isEnabled());
        focusUser(list, 5);
        rights.treeView()->setCurrentIndex(node(rights, 1));
        // Lets pending layout and paint events run before the screenshot.
        QApplication::processEvents();
        ovidat::test::saveScreenshot(*host, "access-window.png");
        focusUser(list, 0);

        // Deleting the role asks first; the rebuilt tree goes to the first node.
        focusUser(list, 5);
        rights.treeView()->setCurrentIndex(node(rights, 1));
        // The next question is answered Yes in advance, because the delete action asks before it
        // acts.
        admin.station.ui.setNextAnswer(Answer::Yes);
        rights.deleteNodeAction()->trigger();
        // The question text, with its two trailing spaces, is compared exactly.
        QCOMPARE(admin.station.ui.questions().back().text, std::string("Удалить выбранную роль пользователя?  "));
        // Only "<Нет роли>" remains, and after the rebuild it is the current node.
        QCOMPARE(rights.treeModel()->rowCount(), 1);
        QCOMPARE(rights.treeView()->currentIndex(), node(rights, 0));
        host->close();
    }

    // Adding a function focuses it; a rebuild keeps the focused function, and when
    // it is gone the focus goes to the first node. Scope rows are added through
    // "Выбор макета и ОКПО" and focused.
    void treeRebuildKeepsFocus()
    {
        AdminStation admin;
        auto host = CreateUserListWindow(*admin.station.dataModule, nullptr);
        auto& list = *userList(*host);
        seedRights(admin, list.rightStore());
        host->show();
        auto& rights = *list.rightsList();
        focusUser(list, 5);

        onNextDialog([](QWidget* window) {
            auto* dialogHost = qobject_cast<TfrmCommon*>(window);
            auto* frame = frameIn<TfrSelectFuncOrRole>(window);
            QCOMPARE(dialogHost->windowTitle(), QStringLiteral("Выбор функции"));
            const auto* model = frame->view()->model();
            // Functions 1 and 4, which petrov already has, are left out of the list, so it starts
            // with function 2.
            QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("2"));  // 1 and 4 are granted
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QPoint functionSix = frame->view()->visualRect(model->index(3, 1)).center();
            // One click selects the function; the double click that follows accepts the dialog
            // with it.
            QTest::mouseClick(frame->view()->viewport(), Qt::LeftButton, {}, functionSix);
            QCOMPARE(frame->SelectedIdList(), (std::vector<std::int64_t>{6}));
            QTest::mouseDClick(frame->view()->viewport(), Qt::LeftButton, {}, functionSix);
        });
        rights.addFunctionAction()->trigger();
        // The newly added function becomes the current node.
        QCOMPARE(caption(rights.treeView()->currentIndex()), QStringLiteral("Просмотр и контроль отчета"));

        rights.treeView()->setCurrentIndex(node(rights, 0, 1));  // function 4
        // RefreshUsers rebuilds the tree, and function 4, which was focused before, is focused
        // again afterwards.
        list.RefreshUsers();
        QCOMPARE(caption(rights.treeView()->currentIndex()), QStringLiteral("Удаление макета"));

        onNextDialog([](QWidget* window) {
            auto* dialog = qobject_cast<TfrmFTESNSelect*>(window);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Выбор макета и ОКПО"));
            // Function 4 limits templates only, so the scope dialog hides the unit choice and
            // offers "Все макеты".
            QVERIFY(dialog->unitCombo()->isHidden());  // function 4: templates only
            QVERIFY(!dialog->templateCombo()->isHidden());
            QCOMPARE(dialog->templateCombo()->currentText(), QStringLiteral("Все макеты"));
            // Rejecting adds nothing: the single scope row is the one already there.
            dialog->reject();
        });
        rights.addScopeAction()->trigger();
        QCOMPARE(rights.scopeView()->model()->rowCount(), 1);

        // After the grant above, group 0 holds functions 1, 4 and 6 in that order.
        rights.treeView()->setCurrentIndex(node(rights, 0, 2));  // function 6
        onNextDialog([](QWidget* window) {
            auto* dialog = qobject_cast<TfrmFTESNSelect*>(window);
            QVERIFY(!dialog->unitCombo()->isHidden());
            QVERIFY(dialog->unitCombo()->currentText().startsWith(QStringLiteral("Все ОКПО")));
            // Picks the unit seeded as "Завод"; its code and name then appear in columns 0 and 1
            // of the new, focused scope row.
            dialog->unitCombo()->setCurrentIndex(dialog->unitCombo()->findText("Завод", Qt::MatchContains));
            dialog->okButton()->click();
        });
        rights.addScopeAction()->trigger();
        QCOMPARE(rights.scopeView()->model()->rowCount(), 2);
        const QModelIndex scope = rights.scopeView()->currentIndex();
        QCOMPARE(rights.scopeView()->model()->index(scope.row(), 0).data().toString(), QStringLiteral("123456789012"));
        QCOMPARE(rights.scopeView()->model()->index(scope.row(), 1).data().toString(), QStringLiteral("Завод"));

        admin.station.ui.setNextAnswer(Answer::Yes);
        // Deleting the focused function 6 rebuilds the tree with the group node current.
        rights.deleteNodeAction()->trigger();  // function 6 goes, the focus to the first node
        QCOMPARE(rights.treeView()->currentIndex(), node(rights, 0));
        host->close();
    }

    // "Вид" switches between the table and the cards, with the hint naming the other
    // view; a hidden field, the view and the table layout come back with the next window.
    void cardViewAndFieldsAreKept()
    {
        AdminStation admin;
        {
            auto host = CreateUserListWindow(*admin.station.dataModule, nullptr);
            auto& list = *userList(*host);
            host->show();
            QVERIFY(!list.isCardView());
            QCOMPARE(list.viewAction()->toolTip(), QStringLiteral("Отображать список пользователей в виде карточки"));
            list.viewAction()->trigger();
            QVERIFY(list.isCardView());
            QCOMPARE(list.viewAction()->toolTip(), QStringLiteral("Отображать список пользователей в виде таблицы"));
            // Hides field 2, which is also table column 2.
            list.setFieldVisible(2, false);  // "Отдел"
            QVERIFY(list.userTable()->isColumnHidden(2));
            list.userCards()->setCurrentIndex(list.userModel()->index(0, 0));
            // Moving the focus in the cards moves the table's current row too.
            QCOMPARE(list.userTable()->currentIndex().row(), 0);  // one focus for both views
            QApplication::processEvents();
            ovidat::test::saveScreenshot(*host, "access-window-cards.png");
            // Closing through the close button; the second window below shows that the view and
            // hidden field were kept.
            host->closeButton()->click();
        }
        auto host = CreateUserListWindow(*admin.station.dataModule, nullptr);
        auto& list = *userList(*host);
        // The new window opens in card view with column 2 still hidden, while column 1 stays
        // visible.
        QVERIFY(list.isCardView());
        QVERIFY(list.userTable()->isColumnHidden(2));
        QVERIFY(!list.userTable()->isColumnHidden(1));
    }

    // The role tab is made when first shown; roles and their functions are
    // maintained through their dialogs.
    void rolesTab()
    {
        AdminStation admin;
        auto host = CreateUserListWindow(*admin.station.dataModule, nullptr);
        auto& list = *userList(*host);
        host->show();
        // The roles frame does not exist until its tab is first shown.
        QVERIFY(list.rolesFrame() == nullptr);
        list.tabs()->setCurrentIndex(1);
        auto* roles = list.rolesFrame();
        QVERIFY(roles != nullptr);
        // With no role selected, neither editing a role nor adding a function to it is offered.
        QVERIFY(!roles->editRoleAction()->isEnabled() && !roles->addFunctionAction()->isEnabled());

        onNextDialog([](QWidget* window) {
            auto* dialogHost = qobject_cast<TfrmCommon*>(window);
            QCOMPARE(dialogHost->windowTitle(), QStringLiteral("Атрибуты роли"));
            // The first line edit of the dialog is taken as the role name; OK stays disabled while
            // it is empty.
            auto* name = window->findChildren<QLineEdit*>().value(0);
            QVERIFY(!dialogHost->okButton()->isEnabled());
            name->setText(QStringLiteral("Отправители"));
            QVERIFY(dialogHost->okButton()->isEnabled());
            dialogHost->okButton()->click();
        });
        roles->addRoleAction()->trigger();
        QCOMPARE(roles->roleView()->model()->rowCount(), 1);
        QVERIFY(roles->addFunctionAction()->isEnabled());

        onNextDialog([](QWidget* window) {
            auto* dialogHost = qobject_cast<TfrmCommon*>(window);
            QCOMPARE(dialogHost->windowTitle(), QStringLiteral("Добавление функции к роли"));
            // OK without a choice adds the preselected first function, which the function list
            // then shows as "Администрирование прав".
            dialogHost->okButton()->click();  // the first function is preselected
        });
        roles->addFunctionAction()->trigger();
        QCOMPARE(roles->functionView()->model()->rowCount(), 1);
        QCOMPARE(roles->functionView()->model()->index(0, 0).data().toString(),
                 QStringLiteral("Администрирование прав"));
        host->close();
    }

    // A role deleted on "Роли" leaves the rights of the focused user when the first tab
    // comes back.
    void deletedRoleLeavesTheRightsTree()
    {
        AdminStation admin;
        auto host = CreateUserListWindow(*admin.station.dataModule, nullptr);
        auto& list = *userList(*host);
        seedRights(admin, list.rightStore());
        host->show();
        focusUser(list, 5);
        // Before the delete, petrov's tree holds "<Нет роли>" and role 20.
        QCOMPARE(list.rightsList()->treeModel()->rowCount(), 2);
        list.tabs()->setCurrentIndex(1);
        auto* roles = list.rolesFrame();
        QCOMPARE(roles->roleView()->model()->rowCount(), 1);
        roles->roleView()->selectRow(0);
        QVERIFY(roles->deleteRoleAction()->isEnabled());
        admin.station.ui.setNextAnswer(Answer::Yes);
        roles->deleteRoleAction()->trigger();
        // The role tab asks its own question, different in text from the one asked by the rights
        // tree.
        QCOMPARE(admin.station.ui.questions().back().text, std::string("Удалить выбранную роль?  "));
        QCOMPARE(roles->roleView()->model()->rowCount(), 0);
        list.tabs()->setCurrentIndex(0);
        // Going back to the first tab rebuilds the tree, so the deleted role's group is gone and
        // only "<Нет роли>" remains.
        QCOMPARE(list.rightsList()->treeModel()->rowCount(), 1);
        QCOMPARE(caption(node(*list.rightsList(), 0)), QStringLiteral("<Нет роли>"));
        host->close();
    }

    // "Права" of the main window: shown in server mode only; a user without function 1
    // gets the refusal, and after the grant the window opens and its user list is closed
    // again when it closes.
    void mainWindowRightsCommand()
    {
        AdminStation admin;
        admin.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (6, 'sidorov', 'Сидоров')");
        auto& session = admin.station.dataModule->session();
        // In personal mode the "Права" command is hidden.
        session.FIsPersonalMode = true;
        TfrmTemplateList window(*admin.station.dataModule, admin.station.ui);
        QAction* rightsCommand = window.mainAction(ovidat::app::MainCommand::Rights);
        QVERIFY(rightsCommand != nullptr);
        QCOMPARE(rightsCommand->text(), QStringLiteral("Права"));
        QVERIFY(!rightsCommand->isVisible());

        session.FIsPersonalMode = false;
        session.FCurrentUserId = 6;
        // Session changes are not picked up by themselves; updateCommands has to be called to show
        // or enable the command again.
        window.updateCommands();
        QVERIFY(rightsCommand->isVisible() && rightsCommand->isEnabled());
        // User 6 has no function 1 yet, so the command only shows the refusal message.
        rightsCommand->trigger();
        QCOMPARE(admin.station.ui.messages().back().text,
                 std::string("У Вас нет прав на выполнение данной функции.\r\nОбратитесь к администратору "
                             "Комплекса.  "));

        // Grants function 1 without any dialog, so the next trigger opens the window.
        grantFunction(admin.context(), 6, 1);
        bool opened = false;
        onNextDialog([&opened](QWidget* dialog) {
            auto* host = qobject_cast<TfrmCommon*>(dialog);
            QVERIFY(host != nullptr);
            QCOMPARE(host->windowTitle(), QStringLiteral("Управление правами доступа"));
            auto* list = static_cast<TfrUserList*>(host->frame());
            // Only sidorov is listed: the built-in administrator does not appear for another user.
            QCOMPARE(list->userModel()->rowCount(), 1);  // sidorov; the administrator is not listed
            opened = true;
            host->closeButton()->click();
        });
        rightsCommand->trigger();
        QVERIFY(opened);
    }

    // Without function 1 the window is refused with the standard message.
    void windowNeedsFunctionOne()
    {
        AdminStation admin;
        admin.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (6, 'sidorov', 'Сидоров')");
        admin.station.dataModule->session().FCurrentUserId = 6;
        // The window factory returns nullptr and shows the refusal instead of opening.
        QVERIFY(CreateUserListWindow(*admin.station.dataModule, nullptr) == nullptr);
        QCOMPARE(admin.station.ui.messages().back().text,
                 std::string("У Вас нет прав на выполнение данной функции.\r\nОбратитесь к администратору "
                             "Комплекса.  "));
    }
};

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// Q_OBJECT is declared in this source file.
QTEST_MAIN(AccessWindowsTest)
#include "AccessWindowsTest.moc"
