#pragma once

#include <QSet>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "access/RightStore.h"
#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "ui/FrRoleAttr.h"
#include "ui/FrSelectFuncOrRole.h"
#include "ui/FrUserAttr.h"
#include "ui/FrmCommon.h"
#include "ui/FrmFTESNSelect.h"

class QAction;
class QListView;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::models {
class RecordTableModel;
}

namespace ovidat::ui {

class TfrFuncsOfRole;
class TfrRightsList;

// The access-management window's frame: users with the rights of the focused
// user ("Пользователи и права ") and the roles with their functions ("Роли").
class TfrUserList : public QWidget, public IHostedFrame {
    Q_OBJECT
public:
    TfrUserList(access::AccessContext& context, QWidget* parent = nullptr);
    ~TfrUserList() override;

    void OnShowFrame() override;
    void CloseDataSets() override;

    // Re-reads the users, keeping the focused one (the navigator's refresh).
    void RefreshUsers();
    bool isCardView() const;
    void setCardView(bool cards);
    // Hides or shows a field in the table and on the cards.
    void setFieldVisible(int field, bool visible);

    access::UserStore& userStore() { return users_; }
    access::RoleStore& roleStore() { return roles_; }
    access::RightStore& rightStore() { return rights_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableView* userTable() const { return table_; }
    QListView* userCards() const { return cards_; }
    models::RecordTableModel* userModel() const { return userModel_; }
    TfrRightsList* rightsList() const { return rightsList_; }
    // The role frame, created the first time its tab is shown.
    TfrFuncsOfRole* rolesFrame() const { return rolesFrame_; }
    QAction* addUserAction() const { return add_; }
    QAction* editUserAction() const { return edit_; }
    QAction* deleteUserAction() const { return delete_; }
    QAction* viewAction() const { return view_; }
    QAction* refreshAction() const { return refresh_; }
    QToolButton* fieldsButton() const { return fields_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildUsersTab();
    void buildCommands(QToolBar* toolBar);
    void fillFieldsMenu();
    void showUsers();
    void updateCommands();
    void userFocusChanged(const QModelIndex& current);
    void tabChanged(int index);
    std::int64_t focusedUserId() const;
    void editUser(std::int64_t userId);
    void deleteUser();
    void restoreViewState();
    void saveViewState();

    access::AccessContext& context_;
    UserAttrDialog userDialog_;
    RoleAttrDialog roleDialog_;
    SelectFuncOrRoleDialog selectDialog_;
    FTESNSelectDialog scopeDialog_;
    access::UserStore users_;
    access::RoleStore roles_;
    access::RightStore rights_;
    QTabWidget* tabs_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    models::RecordTableModel* userModel_ = nullptr;
    QTableView* table_ = nullptr;
    QListView* cards_ = nullptr;
    TfrRightsList* rightsList_ = nullptr;
    TfrFuncsOfRole* rolesFrame_ = nullptr;
    QAction* add_ = nullptr;
    QAction* edit_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* view_ = nullptr;
    QAction* refresh_ = nullptr;
    QToolButton* fields_ = nullptr;
    QSet<int> hiddenFields_;
    bool loaded_ = false;
    bool showing_ = false;
};

// "Права" of the main window: the access-management window "Управление правами
// доступа" for a holder of function 1 (the refusal message otherwise); the user
// list is closed when it closes. False when the right is missing.
bool ShowUserListWindow(app::TDataBaseDataModule& dataModule, QWidget* parent);
// The same window, not yet shown (nothing when the right is missing).
std::unique_ptr<TfrmCommon> CreateUserListWindow(app::TDataBaseDataModule& dataModule, QWidget* parent);

}  // namespace ovidat::ui
