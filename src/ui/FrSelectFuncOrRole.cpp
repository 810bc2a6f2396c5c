/*
 * Multi-select picker for functions or roles: setItems fills a read-only table from SelectItem
 * rows, selectionChanged mirrors the view's row selection into selected_ as ids in the order they
 * were picked, and IsOkEnabled judges their count. SelectFuncOrRoleDialog hosts the frame in
 * TfrmCommon, runs it modally and returns the host's selected id list, or an empty list on cancel.
 */
#include "ui/FrSelectFuncOrRole.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "access/AccessWindowRules.h"
#include "models/RecordTableModel.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

TfrSelectFuncOrRole::TfrSelectFuncOrRole(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrSelectFuncOrRole"));
    model_ = new models::RecordTableModel(this);
    view_ = new QTableView(this);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumSize(520, 300);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrSelectFuncOrRole::selectionChanged);
    // If nothing is selected yet, the double-clicked row is selected first, so a double-click
    // alone can pick and accept a single item.
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        auto* host = qobject_cast<TfrmCommon*>(parentWidget());
        if (!index.isValid() || host == nullptr) return;
        if (selected_.empty()) view_->selectRow(index.row());
        if (IsOkEnabled()) host->accept();
    });
}

void TfrSelectFuncOrRole::setItems(const std::vector<access::SelectItem>& items)
{
    // Cleared before the table is replaced so ids of the old rows cannot carry over into the new
    // list.
    selected_.clear();
    model_->setTable(access::SelectItemTable(items));
    view_->resizeColumnToContents(0);
    view_->setColumnWidth(1, 220);
    // The first row starts current and selected, which puts its id into selected_ through
    // selectionChanged; an empty list leaves nothing selected.
    if (model_->rowCount() > 0) {
        view_->setCurrentIndex(model_->index(0, 0));
        view_->selectRow(0);
    }
}

bool TfrSelectFuncOrRole::IsOkEnabled() const
{
    return access::SelectOkEnabled(selected_.size());
}

void TfrSelectFuncOrRole::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // A selected row yields one index per column, so only column 0 is used and each row counts
    // once. Removals run before additions. Example: pick A, ctrl-click C, ctrl-click A off gives
    // [C]; ctrl-click A again gives [C, A].
    for (const QModelIndex& index : deselected.indexes()) {
        if (index.column() != 0) continue;
        const auto id = model_->idAt(index.row());
        selected_.erase(std::remove(selected_.begin(), selected_.end(), id), selected_.end());
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (index.column() != 0) continue;
        const auto id = model_->idAt(index.row());
        if (std::find(selected_.begin(), selected_.end(), id) == selected_.end()) selected_.push_back(id);
    }
    if (auto* host = qobject_cast<TfrmCommon*>(parentWidget())) host->updateOkEnabled();
}

std::vector<std::int64_t> SelectFuncOrRoleDialog::Execute(const std::string& caption,
                                                          const std::vector<access::SelectItem>& items)
{
    TfrmCommon::Options options;
    options.ACaption = qs(caption);
    options.ANameForm = QString::fromLatin1(access::kNameSelectFuncOrRole);
    TfrmCommon host(owner_, options, [](QWidget* parent) { return new TfrSelectFuncOrRole(parent); });
    auto* frame = static_cast<TfrSelectFuncOrRole*>(host.frame());
    frame->setItems(items);
    host.updateOkEnabled();
    frame->view()->setFocus();
    if (host.exec() != QDialog::Accepted) return {};
    return host.SelectedIdList();
}

}  // namespace ovidat::ui
