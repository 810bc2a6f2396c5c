// The report editor's control while typing and its way from a failure to its cell: the
// option "Контроль при вводе", the panel of current failures under the grid, and
// openPlace, which the panel and the protocol window share.

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/CheckPlace.h"
#include "models/InputTableModel.h"
#include "models/LiveFailureModel.h"
#include "platform/IniStorage.h"
#include "reports/input/InputTable.h"
#include "ui/FrDI_InputTable.h"
#include "ui/FrmEditReport.h"
#include "workflow/editor/LiveControlLink.h"

namespace ovidat::ui {

QWidget* TfrmEditReport::buildLivePanel(QWidget* parent)
{
    // Needs inputTable_ and inputModel_ to exist already, because both are dereferenced here; the
    // model gets only a raw pointer, so liveLink_ must outlive its use by the model.
    liveLink_ = std::make_unique<workflow::LiveControlLink>(*inputTable_, session_);
    inputModel_->setLiveControl(liveLink_.get());
    auto* box = new QGroupBox(QStringLiteral("Нарушения контроля при вводе"), parent);
    box->setObjectName(QStringLiteral("grpLiveControl"));
    auto* layout = new QVBoxLayout(box);
    liveSummary_ = new QLabel(box);
    liveSummary_->setObjectName(QStringLiteral("lblLiveSummary"));
    layout->addWidget(liveSummary_);
    // The failure model reads the link directly and is parented to the window, not the group box.
    liveModel_ = new models::LiveFailureModel(*liveLink_, this);
    liveList_ = new QTableView(box);
    liveList_->setObjectName(QStringLiteral("tvLiveFailures"));
    liveList_->setModel(liveModel_);
    liveList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    liveList_->setSelectionMode(QAbstractItemView::SingleSelection);
    liveList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liveList_->setWordWrap(false);
    liveList_->verticalHeader()->hide();
    liveList_->horizontalHeader()->setStretchLastSection(true);
    // The check and place columns fit their text, and the last column takes the remaining width.
    liveList_->horizontalHeader()->setSectionResizeMode(models::LiveFailureModel::ColCheck, QHeaderView::ResizeToContents);
    liveList_->horizontalHeader()->setSectionResizeMode(models::LiveFailureModel::ColWhere, QHeaderView::ResizeToContents);
    liveList_->setToolTip(QStringLiteral("Двойной щелчок или Enter: перейти к ячейке"));
    layout->addWidget(liveList_, 1);
    return box;
}

void TfrmEditReport::connectLiveControl()
{
    // A single-shot zero-interval timer folds the many dataChanged signals of one edit into one
    // refresh, run after the edit's event has finished; starting it again while pending only
    // restarts it.
    liveTimer_.setSingleShot(true);
    liveTimer_.setInterval(0);
    connect(&liveTimer_, &QTimer::timeout, this, &TfrmEditReport::refreshLiveControl);
    // The link reports its own changes through this callback, and the window then redraws the
    // panel and the grid's marks.
    liveLink_->FOnChanged = [this] { liveControlChanged(); };
    // After every change of the grid, once it is over: rows may have come or gone.
    const auto schedule = [this] {
        // Nothing is scheduled when the link reports no pending refresh, so ordinary edits stay
        // cheap.
        if (liveLink_->NeedsRefresh()) liveTimer_.start();
    };
    connect(inputModel_, &QAbstractItemModel::dataChanged, this, schedule);
    connect(inputModel_, &QAbstractItemModel::modelReset, this, schedule);
    connect(liveList_, &QAbstractItemView::activated, this, &TfrmEditReport::openLiveFailure);
    // Toggling optional formulas changes the active levels, so a refresh is forced even if the
    // link had none pending.
    connect(cbOptionalExpr_, &QCheckBox::toggled, this, [this] {
        liveLink_->SetActiveLevels(liveLevels());
        liveTimer_.start();
    });
    // The option defaults to on, both when the stored value gives true and when the settings
    // cannot be read.
    bool on = true;
    try {
        on = platform::TIniStorage(&session_.ui()).LiveControl();
    } catch (...) {
        on = true;  // an unreadable settings file leaves the default
    }
    cbLiveControl_->setChecked(on);
    // Levels are set before enabling, so the first run already uses the chosen set.
    liveLink_->SetActiveLevels(liveLevels());
    liveLink_->SetEnabled(on);
    connect(cbLiveControl_, &QCheckBox::toggled, this, [this](bool checked) {
        liveLink_->SetEnabled(checked);
        // A failure to write the setting is shown, but the link stays switched and the refresh is
        // still scheduled.
        guarded([&] { platform::TIniStorage(&session_.ui()).setLiveControl(checked); });
        liveTimer_.start();
    });
    // Draws the panel once at startup, since no change has fired yet.
    liveControlChanged();
}

std::optional<std::vector<std::int32_t>> TfrmEditReport::liveLevels() const
{
    // As the control run: with "Рекомендательные формулы" every listed level, else level 0.
    if (!cbOptionalExpr_->isChecked()) return std::nullopt;
    // An empty level list with the box checked yields an empty vector, which differs from nullopt;
    // items holding 0, 1 and 2 give {0, 1, 2}.
    std::vector<std::int32_t> levels;
    for (int row = 0; row < cbControlLevel_->count(); ++row)
        levels.push_back(cbControlLevel_->item(row)->data(Qt::UserRole).toInt());
    return levels;
}

void TfrmEditReport::refreshLiveControl()
{
    // Skips when the panel was never built, when nothing is pending, or when no table is open
    // (CurrentTable is -1).
    if (!liveLink_ || !liveLink_->NeedsRefresh() || inputTable_->CurrentTable() == -1) return;
    guarded([&] { liveLink_->Refresh(); });
}

void TfrmEditReport::liveControlChanged()
{
    // Called before buildLivePanel has run, the model is still null and there is nothing to draw.
    if (liveModel_ == nullptr) return;
    liveModel_->refresh();
    liveSummary_->setText(liveModel_->summary());
    // When the control is off the list is still refreshed but greyed out.
    liveList_->setEnabled(liveLink_->Enabled());
    inputModel_->liveControlChanged();
}

void TfrmEditReport::openLiveFailure(const QModelIndex& index)
{
    const controls::LiveFailure* failure = liveModel_->failure(index.row());
    // A row for which the model yields no failure does nothing.
    if (failure != nullptr) openPlace(failure->place);
}

void TfrmEditReport::openProtocolPlace(const QString& link)
{
    // The window is raised only after a successful jump, so a failed one leaves focus where it
    // was.
    if (openPlace(controls::PlaceFromLink(link.toStdString()))) {
        activateWindow();
        raise();
    }
}

bool TfrmEditReport::openPlace(const controls::CheckPlace& place)
{
    if (!place.known()) return false;
    bool opened = false;
    guarded([&] {
        // Commits or closes the open cell editor first; when that is refused the current table
        // cannot be left and false is returned.
        if (!inputFrame_->PostOpenEditor(true)) return;
        if (inputTable_->CurrentTable() != place.idDTable) {
            navigator_.FocusTableById(place.idDTable);
            // Checked again because the navigator may refuse to switch tables.
            if (inputTable_->CurrentTable() != place.idDTable) return;
        }
        tabs_->setCurrentIndex(0);
        int record = inputTable_->FindRecord(place.idDRow, place.idRowRpt, place.idRef);
        int column = inputTable_->ValueColumnOf(place.idDGP);
        // A row or column not found falls back to the focused cell, clamped: focused (5, c) with
        // no matching record gives record 5, and a column is never left of kFirstValueField.
        if (record < 0) record = std::max(0, inputTable_->FocusedCell().first);
        if (column < 0) column = std::max<int>(reports::kFirstValueField, inputTable_->FocusedCell().second);
        inputFrame_->FocusCell(record, column);
        // Set only when every step ran without throwing, so an error caught by guarded still
        // returns false.
        opened = true;
    });
    return opened;
}

}  // namespace ovidat::ui
