#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "access/AccessDialogs.h"
#include "ui/FrmCommon.h"

class QAction;
class QLabel;
class QToolBar;
class QTreeView;

namespace ovidat::access {
class ESNList;
}
namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app
namespace ovidat::models {
class UnitListModel;
}

namespace ovidat::ui {

// The reporting-unit list (TfrESNList) shown in the host window "frmESNList": the
// units with "Добавить", "Редактировать", "Удалить" and "Обновить"; read-only for a
// user without the right to maintain the list.
class TfrESNList : public QWidget, public IHostedFrame, private access::IESNAttrDialog {
    Q_OBJECT
public:
    TfrESNList(QWidget* parent, app::TDataBaseDataModule& dataModule);
    ~TfrESNList() override;

    // IHostedFrame
    void CloseDataSets() override;
    bool IsReadOnly() const override { return readOnly_; }
    void SetReadOnly(bool readOnly) override;

    // The unit dialog; tests may answer it instead of TfrmESNAttr.
    std::function<bool(access::ESNRecord&)> executeAttr;

    void Refresh();
    void AddUnit();
    void EditUnit();
    void DeleteUnit();
    // The code of the focused unit, empty when the list is empty.
    std::string focusedCode() const;
    void focusCode(const std::string& codeEsn);

    QAction* actAdd() const { return add_; }
    QAction* actEdit() const { return edit_; }
    QAction* actDelete() const { return delete_; }
    QAction* actRefresh() const { return refresh_; }
    QTreeView* grid() const { return grid_; }
    models::UnitListModel* model() const { return model_; }
    QLabel* counter() const { return counter_; }

private:
    bool Execute(access::ESNRecord& record) override;
    void buildActions(QToolBar& bar);
    void showList();
    void afterChange();
    void updateCommands();

    app::TDataBaseDataModule& dataModule_;
    std::unique_ptr<access::ESNList> units_;
    models::UnitListModel* model_ = nullptr;
    QTreeView* grid_ = nullptr;
    QLabel* counter_ = nullptr;
    QAction* add_ = nullptr;
    QAction* edit_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* refresh_ = nullptr;
    bool readOnly_ = true;
};

// "ОКПО" of the main window: the unit list in its host window, read-only unless the
// current user holds function 2 (asked without a message).
void ShowESNList(QWidget* parent, app::TDataBaseDataModule& dataModule);
// The host window of ShowESNList, not yet shown.
std::unique_ptr<TfrmCommon> CreateESNListWindow(QWidget* parent, app::TDataBaseDataModule& dataModule);

}  // namespace ovidat::ui
