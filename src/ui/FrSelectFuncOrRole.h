#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "access/AccessDialogs.h"
#include "ui/FrmCommon.h"

class QItemSelection;
class QTableView;

namespace ovidat::models {
class RecordTableModel;
}

namespace ovidat::ui {

// "Выбор функции", "Выбор роли", "Добавление функции к роли": the candidates
// ("ID", "Наименование", "Описание") with multi-selection; the chosen ids are
// handed over in the order they were selected.
class TfrSelectFuncOrRole : public QWidget, public IHostedFrame, public ISelectedIdListFrame {
    Q_OBJECT
public:
    explicit TfrSelectFuncOrRole(QWidget* parent = nullptr);

    void setItems(const std::vector<access::SelectItem>& items);
    bool IsOkEnabled() const override;
    std::vector<std::int64_t> SelectedIdList() const override { return selected_; }
    QTableView* view() const { return view_; }

private:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    models::RecordTableModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    std::vector<std::int64_t> selected_;
};

// The selection dialog of the stores: the frame in the host window "frmSelectFuncOrRole".
class SelectFuncOrRoleDialog : public access::ISelectFuncOrRoleDialog {
public:
    explicit SelectFuncOrRoleDialog(QWidget* owner) : owner_(owner) {}
    std::vector<std::int64_t> Execute(const std::string& caption,
                                      const std::vector<access::SelectItem>& items) override;

private:
    QWidget* owner_;
};

}  // namespace ovidat::ui
