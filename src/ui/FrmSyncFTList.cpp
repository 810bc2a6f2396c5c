/*
 * Drives a workflow::SyncWindowRun that exchanges with the receiving centre and shows its results.
 * The constructor builds three parts: the options panel, a three-row checks table and the centre's
 * template list. It then wires the run's progress, notification and update callbacks, plus the
 * module's processEvents hooks, into those widgets. Both buttons and the timer go through
 * runExchange, which disables the controls, runs the exchange, then redraws the checks, the list
 * and the pending-update text and re-arms the timer. userLoadUpdated_ holds the user's own "load
 * updated" choice apart from what the box shows. finish() runs once, from close, the destructor or
 * an applied update, and undoes the constructor's hooks.
 */
#include "ui/FrmSyncFTList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/DataBaseDataModule.h"
#include "platform/IniStorage.h"
#include "ui/NotificationDialog.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"

namespace ovidat::ui {
namespace {

// Column indices of the template list, counted from 0, so colCount is the number of columns (7)
// and sizes the table in buildList.
enum ListColumn { colMark, colIndexTemplate, colIndexFT, colName, colPeriod, colState, colMessage, colCount };

// The flags leave out Qt::ItemIsEditable, so cells in both tables can be selected but never edited
// in place.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Each CRLF pair becomes a space so a multi-line message fits one cell, e.g. "a\r\nb" gives "a b";
// a lone LF is left as it is.
QString lines(const std::string& text)
{
    return qs(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

}  // namespace

TfrmSyncFTList::TfrmSyncFTList(app::TDataBaseDataModule& module, QWidget* parent)
    : QDialog(parent), module_(module),
      run_(std::make_unique<workflow::SyncWindowRun>(module.templateSync(), module.objectCheck(), module.session())),
      notifications_(std::make_unique<NotificationDialog>(this))
{
    setObjectName(QStringLiteral("TfrmSyncFTList"));
    setWindowTitle(QStringLiteral("Информация принимающего центра"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    buildOptions(top);
    layout->addWidget(top);
    buildChecks();
    layout->addWidget(checks_);
    updateText_ = new QLabel(this);
    updateText_->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    updateText_->hide();
    layout->addWidget(updateText_);
    buildList();
    layout->addWidget(list_, 1);
    auto* bar = new QHBoxLayout;
    status_ = new QLabel(qs(workflow::kSyncStatusText), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 5);
    status_->hide();
    progress_->hide();
    bar->addWidget(status_, 1);
    bar->addWidget(progress_);
    layout->addLayout(bar);
    // The run reports its step through this callback; values land in the status-bar bar, which is
    // visible only while setExchanging(true) is in effect.
    run_->setProgress([this](int value) { progress_->setValue(value); });
    run_->setNotifications([this] {
        // The unattended station shows nothing that waits for a person: the notification
        // stays unread and is shown at the next interactive run.
        if (module_.session().FRunAsUpdateService) return;
        // Errors from the notification check go to the module's error handler and do not escape
        // into the running exchange.
        try {
            platform::TIniStorage storage(&module_.accessContext().ui);
            workflow::CheckServerNotifications(module_.centre().ReceiveService(), storage, *notifications_);
        } catch (...) {
            module_.errorHandler().handleCurrent(true);
        }
    });
    // Lets the template sync pump the event loop during long work, which is how Esc and close
    // requests reach the window mid-run; finish() clears this hook again.
    module_.templateSync().hooks().processEvents = [] { QApplication::processEvents(); };
    // A downloaded application update is installed at once; the window then closes.
    run_->setApplyUpdate([this] { return module_.ApplyUpdateApplication(); });
    // Redraws the checks table before pumping events so the download row's percentage bar moves;
    // this lambda captures this, so finish() must clear it before the window goes away.
    module_.applicationUpdate().environment().processEvents = [this] {
        showChecks();
        QApplication::processEvents();
    };
    // Starts from an empty centre list so nothing left from an earlier use of the module shows
    // before the first run.
    module_.templateSync().ClearFTListOnRecivingCenter();
    timer_ = new QTimer(this);
    // The timer always starts a load (true), never a plain check.
    connect(timer_, &QTimer::timeout, this, [this] { runExchange(true); });
    // Must follow the creation of timer_, because restoreOptions ends in applyAutoConnect, which
    // starts or stops the timer.
    restoreOptions();
    resize(900, 600);
}

// finish() is guarded by finished_, so calling it here after a close or an applied update does
// nothing more.
TfrmSyncFTList::~TfrmSyncFTList()
{
    finish();
}

void TfrmSyncFTList::buildOptions(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    syncClock_ = new QCheckBox(QStringLiteral("Синхронизировать дату и время"), parent);
    loadNew_ = new QCheckBox(QStringLiteral("Автоматически загружать новые формы"), parent);
    loadUpdated_ = new QCheckBox(QStringLiteral("Автоматически загружать обновленные формы"), parent);
    autoGroup_ = new QGroupBox(parent);
    auto* autoLayout = new QHBoxLayout(autoGroup_);
    autoConnect_ = new QCheckBox(QStringLiteral("Автоматическое соединение с принимающим центром каждые"), autoGroup_);
    interval_ = new QSpinBox(autoGroup_);
    // The interval runs from the workflow minimum up to one day (1440 minutes); the spin box
    // clamps anything outside.
    interval_->setRange(workflow::kMinIntervalMinutes, 24 * 60);
    interval_->setSingleStep(workflow::kIntervalStep);
    interval_->setSuffix(QStringLiteral(" мин."));
    autoLayout->addWidget(autoConnect_);
    autoLayout->addWidget(interval_);
    autoLayout->addStretch(1);
    refresh_ = new QPushButton(QStringLiteral("Обновить"), parent);
    refresh_->setToolTip(QStringLiteral("Обновить информацию от принимающего центра"));
    load_ = new QPushButton(QStringLiteral("Загрузить"), parent);
    load_->setToolTip(QStringLiteral("Получить необходимые обновления с принимающего центра"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh_);
    buttons->addWidget(load_);
    buttons->addStretch(1);
    for (QWidget* widget : {static_cast<QWidget*>(syncClock_), static_cast<QWidget*>(loadNew_),
                            static_cast<QWidget*>(loadUpdated_), static_cast<QWidget*>(autoGroup_)})
        layout->addWidget(widget);
    layout->addLayout(buttons);
    connect(refresh_, &QPushButton::clicked, this, [this] { runExchange(false); });
    connect(load_, &QPushButton::clicked, this, [this] { runExchange(true); });
    // Records the user's choice only while auto-connect is off; with auto-connect on, the box
    // shows the value derived by EffectiveLoadUpdated and is disabled.
    connect(loadUpdated_, &QCheckBox::toggled, this, [this](bool on) {
        if (!autoConnect_->isChecked()) userLoadUpdated_ = on;
    });
    // Toggling auto-connect or changing the interval both restart or stop the timer, and a new
    // interval counts from the moment of change.
    connect(autoConnect_, &QCheckBox::toggled, this, [this] { applyAutoConnect(); });
    connect(interval_, &QSpinBox::valueChanged, this, [this] { applyAutoConnect(); });
}

void TfrmSyncFTList::buildChecks()
{
    checks_ = new QTableWidget(3, 3, this);
    checks_->setObjectName(QStringLiteral("checks"));
    checks_->setHorizontalHeaderLabels({QStringLiteral("Проверка"), QStringLiteral("Результат"),
                                        QStringLiteral("Сообщение")});
    checks_->verticalHeader()->hide();
    checks_->horizontalHeader()->setStretchLastSection(true);
    checks_->setColumnWidth(0, 300);
    checks_->setColumnWidth(1, 280);
    checks_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sized for the header plus three 30-pixel rows and 4 pixels of frame, so the three check rows
    // show without scrolling.
    checks_->setFixedHeight(checks_->horizontalHeader()->sizeHint().height() + 3 * 30 + 4);
    // Fills the rows before any run so their captions are visible at once.
    showChecks();
}

void TfrmSyncFTList::buildList()
{
    list_ = new QTableWidget(0, colCount, this);
    list_->setObjectName(QStringLiteral("FTListOnRecivingCenter"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Отметка"), QStringLiteral("Индекс формы"),
                                      QStringLiteral("Индекс макета"), QStringLiteral("Наименование"),
                                      QStringLiteral("Тип периода"), QStringLiteral("Статус"),
                                      QStringLiteral("Сообщение")});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setColumnWidth(colName, 260);
    // Lets eventFilter catch Space on the list to toggle the mark of the current row.
    list_->installEventFilter(this);
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == colMark) toggleMark(row);
    });
}

void TfrmSyncFTList::restoreOptions()
{
    const ViewState state(kSyncWindowStateName);
    syncClock_->setChecked(state.readFlag("Options", "SyncDateTime", false));
    loadNew_->setChecked(state.readFlag("Options", "LoadNew", false));
    userLoadUpdated_ = state.readFlag("Options", "LoadUpdated", false);
    loadUpdated_->setChecked(userLoadUpdated_);
    // Defaults to 60 minutes; a stored value below the minimum is raised to kMinIntervalMinutes,
    // e.g. a stored 0 becomes the minimum.
    const int minutes = state.readNumber("Options", "IntervalMinutes", 60);
    interval_->setValue(std::max(workflow::kMinIntervalMinutes, minutes));
    const bool service = module_.session().FRunAsUpdateService;
    autoGroup_->setVisible(workflow::ShowAutoConnectGroup(service, module_.session().FIsPersonalMode));
    // As update service, auto-connect is forced on and locked; otherwise the stored flag counts
    // only when the group is visible. isVisibleTo works before the window has been shown, unlike
    // isVisible.
    autoConnect_->setChecked(service || (autoGroup_->isVisibleTo(this) && state.readFlag("Options", "AutoConnect", false)));
    autoConnect_->setEnabled(!service);
    applyAutoConnect();
}

void TfrmSyncFTList::saveOptions()
{
    ViewState state(kSyncWindowStateName);
    state.writeFlag("Options", "SyncDateTime", syncClock_->isChecked());
    state.writeFlag("Options", "LoadNew", loadNew_->isChecked());
    // Saves the user's own choice, not the box's shown state, which auto-connect may have
    // overridden.
    state.writeFlag("Options", "LoadUpdated", userLoadUpdated_);
    state.writeNumber("Options", "IntervalMinutes", interval_->value());
    if (!module_.session().FRunAsUpdateService) state.writeFlag("Options", "AutoConnect", autoConnect_->isChecked());
}

workflow::SyncWindowOptions TfrmSyncFTList::options() const
{
    workflow::SyncWindowOptions result;
    result.syncClock = syncClock_->isChecked();
    result.loadNew = loadNew_->isChecked();
    result.loadUpdated = userLoadUpdated_;
    // Auto-connect counts only when its group is visible, so a stored flag has no effect where the
    // group is hidden.
    result.autoConnect = autoConnect_->isChecked() && autoGroup_->isVisibleTo(this);
    result.intervalMinutes = interval_->value();
    return result;
}

void TfrmSyncFTList::applyAutoConnect()
{
    const workflow::SyncWindowOptions current = options();
    {
        // Without the blocker, the toggled handler would copy the derived value into
        // userLoadUpdated_ whenever auto-connect is off, losing the user's choice.
        const QSignalBlocker block(loadUpdated_);
        loadUpdated_->setChecked(workflow::EffectiveLoadUpdated(current));
    }
    loadUpdated_->setEnabled(!current.autoConnect && !run_->running());
    if (current.autoConnect) {
        // Minutes to milliseconds, e.g. 60 gives 3,600,000 ms; QTimer::start restarts a running
        // timer, so the next tick counts from now.
        timer_->start(current.intervalMinutes * 60 * 1000);
    } else {
        timer_->stop();
    }
}

void TfrmSyncFTList::showChecks()
{
    for (std::size_t i = 0; i < run_->rows().size(); ++i) {
        const auto& row = run_->rows()[i];
        const int r = static_cast<int>(i);
        checks_->setItem(r, 0, readOnlyItem(qs(row.caption)));
        // An unset result leaves the cell empty, e.g. before the first run.
        checks_->setItem(r, 1, readOnlyItem(row.result ? qs(workflow::CheckResultText(*row.result)) : QString()));
        checks_->setItem(r, 2, readOnlyItem(qs(row.text)));
        // The application download shows its share received as a bar in its row.
        auto* bar = qobject_cast<QProgressBar*>(checks_->cellWidget(r, 2));
        // A negative percent means the row has no download in progress; a bar left from an earlier
        // redraw is removed.
        if (row.percent < 0) {
            if (bar != nullptr) checks_->removeCellWidget(r, 2);
            continue;
        }
        // The bar is created once per row and reused on later redraws; only its value and text
        // change.
        if (bar == nullptr) {
            bar = new QProgressBar(checks_);
            bar->setRange(0, 100);
            checks_->setCellWidget(r, 2, bar);
        }
        bar->setValue(row.percent);
        bar->setFormat(qs(row.text) + QStringLiteral(": %p%"));
    }
}

void TfrmSyncFTList::refreshList()
{
    const auto& rows = module_.templateSync().receivedList();
    // Focus and top row are kept as row numbers, not as templates, so after the list changes they
    // may point at different entries; numbers past the new end are dropped.
    const int focused = list_->currentRow();
    const int top = list_->rowAt(0);
    list_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const int r = static_cast<int>(i);
        list_->setItem(r, colMark, readOnlyItem(row.Status ? QStringLiteral("Да") : QStringLiteral("Нет")));
        list_->setItem(r, colIndexTemplate, readOnlyItem(qs(row.Index_Template)));
        list_->setItem(r, colIndexFT, readOnlyItem(qs(row.Index_FT)));
        list_->setItem(r, colName, readOnlyItem(qs(row.Name_FT)));
        list_->setItem(r, colPeriod, readOnlyItem(qs(row.PeriodName)));
        list_->setItem(r, colState, readOnlyItem(qs(workflow::TemplateStateText(row.State))));
        list_->setItem(r, colMessage, readOnlyItem(lines(row.TextMessage)));
        // The tooltip keeps the message's line breaks by turning CRLF into LF, while the cell
        // shows the single-line form.
        list_->item(r, colMessage)->setToolTip(qs(row.TextMessage).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    if (focused >= 0 && focused < list_->rowCount()) list_->setCurrentCell(focused, colMark);
    if (top >= 0 && top < list_->rowCount()) list_->scrollToItem(list_->item(top, 0), QAbstractItemView::PositionAtTop);
}

bool TfrmSyncFTList::toggleMark(int row)
{
    // A row of -1 (no current row) is refused, and canMark applies the run's rules for which rows
    // may change.
    if (row < 0 || !run_->canMark(static_cast<std::size_t>(row))) return false;
    // Flips Status in the module's received list itself, so the next load sees the mark; only the
    // mark cell is redrawn.
    auto& item = module_.templateSync().receivedList()[static_cast<std::size_t>(row)];
    item.Status = !item.Status;
    list_->item(row, colMark)->setText(item.Status ? QStringLiteral("Да") : QStringLiteral("Нет"));
    return true;
}

void TfrmSyncFTList::setExchanging(bool exchanging)
{
    // The checks table is left enabled so its results stay readable during a run.
    for (QWidget* widget : {static_cast<QWidget*>(syncClock_), static_cast<QWidget*>(loadNew_),
                            static_cast<QWidget*>(autoGroup_), static_cast<QWidget*>(refresh_),
                            static_cast<QWidget*>(load_), static_cast<QWidget*>(list_)})
        widget->setEnabled(!exchanging);
    // Matches applyAutoConnect: the box stays locked while auto-connect is on, even after the run
    // ends.
    loadUpdated_->setEnabled(!exchanging && !options().autoConnect);
    status_->setVisible(exchanging);
    progress_->setVisible(exchanging);
}

void TfrmSyncFTList::showUpdatePending()
{
    updateText_->setText(qs(workflow::kUpdatePendingText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    updateText_->setVisible(run_->updatePending());
}

bool TfrmSyncFTList::runExchange(bool load)
{
    // Refused while a run is going; the processEvents hooks let button clicks and timer ticks
    // arrive during a run.
    if (run_->running()) return false;
    // Shift is read at the moment the run starts, so holding it on the click forces the run.
    const bool force = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    setExchanging(true);
    showChecks();
    // The flag is set only around the run.
    module_.session().FShowLoadProgress = true;
    const bool ran = run_->Run(load, force, options());
    module_.session().FShowLoadProgress = false;
    showChecks();
    refreshList();
    showUpdatePending();
    // Re-arms the timer after the run, so the next automatic run is counted from the end of this
    // one.
    applyAutoConnect();
    setExchanging(false);
    // Once an update is installed, the options are saved and the hooks dropped through finish()
    // before the dialog closes with accept.
    if (run_->updateApplied()) {
        updateApplied_ = true;
        finish();
        accept();
    }
    return ran;
}

void TfrmSyncFTList::keyPressEvent(QKeyEvent* event)
{
    // During a run Esc only asks the run to abort; otherwise QDialog's own Esc handling closes the
    // window.
    if (event->key() == Qt::Key_Escape && run_->running()) {
        module_.session().FAbortProcessNeed = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmSyncFTList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggleMark(list_->currentRow());
        // Consumed so the table's own Space handling does not also act on the row.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSyncFTList::closeEvent(QCloseEvent* event)
{
    // Closing mid-run only requests an abort and keeps the window; the user closes it again once
    // the run has stopped.
    if (run_->running()) {
        module_.session().FAbortProcessNeed = true;
        event->ignore();
        return;
    }
    finish();
    QDialog::closeEvent(event);
}

void TfrmSyncFTList::finish()
{
    if (finished_) return;
    finished_ = true;
    timer_->stop();
    saveOptions();
    module_.templateSync().hooks().processEvents = nullptr;
    module_.applicationUpdate().environment().processEvents = nullptr;
    module_.templateSync().ClearFTListOnRecivingCenter();
}

}  // namespace ovidat::ui
