/*
 * Provides the report editor window: a tool bar of commands, the control options, and tabs for
 * data entry, the responsible person and a comment, all driven by a workflow::ReportEditorSession
 * that holds the report and answers save, control and close. The data tab pairs a navigator of
 * parts and tables with an input grid built from a reports::TInputTable, its model and its frame.
 * connectSession wires these to each other and to the session, and updateActions recomputes the
 * enabled state of the commands from workflow::EditorCommands after most changes. restoreView
 * reads the view settings in the constructor and saveView writes them in the destructor.
 */
#include "ui/FrmEditReport.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTabBar>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/IniStorage.h"
#include "models/InputTableModel.h"
#include "models/LiveFailureModel.h"
#include "reports/TemplateHash.h"
#include "workflow/editor/EditorViewRules.h"
#include "workflow/editor/InputTableLink.h"
#include "workflow/editor/LiveControlLink.h"
#include "reports/input/InputTable.h"
#include "ui/CaptionButtons.h"
#include "ui/BandedHeaderView.h"
#include "ui/FrDI_InputTable.h"
#include "ui/FrDI_NavPartsAndTables.h"
#include "ui/FrReportPersons.h"
#include "ui/FrmProtocolControl.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {
constexpr const char* kWindowName = "TfrmEditReport";
constexpr const char* kView = "View";

// "A" drawn small or large: the two font buttons tell themselves apart with or without captions.
QIcon letterIcon(int pixelSize)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("A"));
    return QIcon(pixmap);
}
}  // namespace

TfrmEditReport::TfrmEditReport(workflow::ReportEditorSession& session, platform::TEventSubscriber& bus, QWidget* parent)
    : QDialog(parent), session_(session), bus_(bus), navigator_(bus)
{
    setObjectName(kWindowName);
    setWindowTitle(qs(session_.caption()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    // This must run before buildDataPage and buildStatusBar, because the grid frame receives the
    // view actions and the status bar button uses actAutoWidthTable.
    buildToolBar();
    layout->addWidget(bar_);
    title_ = new QLabel(qs(session_.title()), this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_);
    layout->addWidget(buildControlBox());
    tabs_ = new QTabWidget(this);
    tabs_->addTab(buildDataPage(), QStringLiteral("Данные"));
    persons_ = new FrReportPersons(session_.persons(), session_.ui(), this);
    tabs_->addTab(persons_, QStringLiteral("Ответственное лицо"));
    tabs_->addTab(buildCommentPage(), QStringLiteral("Комментарий"));
    tabs_->setToolTip(QStringLiteral("Ctrl+Tab переключение между вкладками"));
    layout->addWidget(tabs_, 1);
    auto* status = new QWidget(this);
    buildStatusBar(status);
    layout->addWidget(status);
    // The persons frame and the memo follow the session's read-only flag; the grid gets it in
    // buildInputTable.
    persons_->SetReadOnly(session_.readOnly());
    comment_->setReadOnly(session_.readOnly());
    // Runs only after every widget exists, since it wires the grid, the memo, the persons frame,
    // the slider and the autosave controls.
    connectSession();
    applyButtonCaptions();
    // This is the default size; restoreView may replace it with stored geometry, and it then uses
    // width() to split the navigator.
    resize(1100, 750);
    restoreView();
    // The navigator is filled from the template's datasets only after the view is restored, and
    // the tree view is then rebuilt from it.
    navigator_.Build(*session_.templateDocument().datasets());
    navigatorView_->Rebuild();
    updateActions();
}

TfrmEditReport::~TfrmEditReport()
{
    // The autosave timer stops first so that it cannot fire while the window is being torn down.
    timer_.stop();
    // saveView reads the actions, the slider, the splitter and the navigator's visibility, so it
    // runs before any of them is deleted.
    saveView();
    // Empty hooks stop the session from calling back into this window.
    session_.setEventHooks({});
    // The tree, the grid and its model refer to members that go before the child widgets.
    delete navigatorView_;
    navigatorView_ = nullptr;
    // The live timer stops before the live list and model are deleted.
    liveTimer_.stop();
    delete liveList_;
    liveList_ = nullptr;
    delete liveModel_;
    liveModel_ = nullptr;
    // The frame goes before the model it shows.
    delete inputFrame_;
    inputFrame_ = nullptr;
    delete inputModel_;
    inputModel_ = nullptr;
}

QAction* TfrmEditReport::makeAction(const QString& caption, const QString& hint, bool checkable)
{
    // Each action is owned by the dialog and placed on the tool bar in call order, which fixes the
    // order of the buttons.
    auto* action = new QAction(caption, this);
    action->setToolTip(hint);
    action->setCheckable(checkable);
    bar_->addAction(action);
    return action;
}

void TfrmEditReport::buildToolBar()
{
    bar_ = new QToolBar(this);
    actSaveReport = makeAction(QStringLiteral("Сохранить"), QStringLiteral("Сохранить текущий отчет"));
    actPriorTable = makeAction(QStringLiteral("Назад"), QStringLiteral("Переход к предыдущей таблице (PgUp)"));
    actNextTable = makeAction(QStringLiteral("Вперед"), QStringLiteral("Переход к следующей таблице (PgDn)"));
    actFixedStub = makeAction(QStringLiteral("Боковик"),
                              QStringLiteral("Включение (отключение) режима фиксации боковика таблицы"), true);
    actControlReport =
        makeAction(QStringLiteral("Контроль"), QStringLiteral("Получить протокол контроля по текущему отчету"));
    actPrint = makeAction(QStringLiteral("Просмотр"), QStringLiteral("Формирование печатной копии отчета"));
    actExport =
        makeAction(QStringLiteral("Экспорт"), QStringLiteral("Экспорт отчета в Microsoft Excel или Microsoft Word"));
    actShowingTableNav =
        makeAction(QStringLiteral("Список таблиц"), QStringLiteral("Показать/спрятать список разделов и таблиц"), true);
    actWordWrapCells = makeAction(QStringLiteral("Перенос строк"),
                                  QStringLiteral("Включение/отключение режима переноса строк в ячейках"), true);
    actAutoHeightHeader =
        makeAction(QStringLiteral("Высота заголовка таблицы"),
                   QStringLiteral("Установка минимальной/заданной по умолчанию высоты заголовка таблицы"), true);
    actDecreaseFont = makeAction(QStringLiteral("A"), QStringLiteral("Уменьшить размер шрифта"));
    actIncreaseFont = makeAction(QStringLiteral("A"), QStringLiteral("Увеличить размер шрифта"));
    actRefViewType = makeAction(QStringLiteral("Справочник"),
                                QStringLiteral("Вид отображения справочника (табличный / иерархический)"), true);
    actClose = makeAction(QStringLiteral("Закрыть"),
                          QStringLiteral("Завершить редактирование отчета и перейти к основной форме"));
    // This action is not on the tool bar; it reaches the person through the status bar button and
    // the grid's view actions.
    actAutoWidthTable = new QAction(QStringLiteral("Автоподбор по ширине окна"), this);
    actAutoWidthTable->setToolTip(QStringLiteral("Автоподбор ширины колонок таблицы по ширине окна"));
    actAutoWidthTable->setCheckable(true);
    // Icons from the style: a disabled command draws its icon disabled.
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap, nullptr, this); };
    actSaveReport->setIcon(icon(QStyle::SP_DialogSaveButton));
    actPriorTable->setIcon(icon(QStyle::SP_ArrowBack));
    actNextTable->setIcon(icon(QStyle::SP_ArrowForward));
    actFixedStub->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    actControlReport->setIcon(icon(QStyle::SP_DialogApplyButton));
    actPrint->setIcon(icon(QStyle::SP_FileDialogContentsView));
    actExport->setIcon(icon(QStyle::SP_DriveFDIcon));
    actShowingTableNav->setIcon(icon(QStyle::SP_FileDialogListView));
    actWordWrapCells->setIcon(icon(QStyle::SP_ToolBarVerticalExtensionButton));
    actAutoHeightHeader->setIcon(icon(QStyle::SP_TitleBarUnshadeButton));
    actDecreaseFont->setIcon(letterIcon(12));
    actIncreaseFont->setIcon(letterIcon(24));
    actRefViewType->setIcon(icon(QStyle::SP_FileDialogInfoView));
    actClose->setIcon(icon(QStyle::SP_DialogCloseButton));
    actAutoWidthTable->setIcon(icon(QStyle::SP_ToolBarHorizontalExtensionButton));
    // Replaces the plain hint given above with the text from PrintActionHint.
    actPrint->setToolTip(qs(PrintActionHint()));
}

QWidget* TfrmEditReport::buildDataPage()
{
    splitter_ = new QSplitter(Qt::Horizontal, this);
    // The view is a child of the splitter, but the destructor deletes it explicitly ahead of the
    // other children.
    navigatorView_ = new TfrDI_NavPartsAndTables(navigator_, splitter_);
    splitter_->addWidget(navigatorView_);
    auto* right = new QWidget(splitter_);
    auto* layout = new QVBoxLayout(right);
    auto* description = new QGroupBox(QStringLiteral("Описание"), right);
    auto* descriptionLayout = new QHBoxLayout(description);
    descriptionLayout->addWidget(new QLabel(QStringLiteral("Код ОКПО: ") + qs(session_.codeEsn()), description));
    // The detailing line only for a detailed template whose position is in its list.
    if (const std::string code = session_.detailingCode(); session_.hasDetailing() && !code.empty()) {
        auto* detailing =
            new QLabel(QStringLiteral("Детализация: ") + qs(code + " " + session_.detailingName()), description);
        detailing->setObjectName(QStringLiteral("lblDetailing"));
        descriptionLayout->addWidget(detailing);
    }
    descriptionLayout->addStretch();
    layout->addWidget(description);
    auto* input = new QGroupBox(QStringLiteral("Ввод данных по текущей таблице"), right);
    auto* inputLayout = new QVBoxLayout(input);
    tableCaption_ = new QLabel(input);
    // The caption stays hidden, but updateActions and showFirstTable keep its text current.
    tableCaption_->hide();
    inputLayout->addWidget(tableCaption_);
    dataPage_ = buildInputTable(input);
    inputLayout->addWidget(dataPage_, 1);
    // The failures found while typing under the grid, in a pane the person can size.
    auto* vertical = new QSplitter(Qt::Vertical, right);
    vertical->setObjectName(QStringLiteral("splLiveControl"));
    vertical->addWidget(input);
    vertical->addWidget(buildLivePanel(vertical));
    // With a 4 to 1 stretch, the grid gets four fifths of any spare height and the live pane one
    // fifth.
    vertical->setStretchFactor(0, 4);
    vertical->setStretchFactor(1, 1);
    layout->addWidget(vertical, 1);
    splitter_->addWidget(right);
    // These are starting widths only; restoreView applies a stored width, or fitNavigatorWidth
    // fits the list when the window is shown.
    splitter_->setSizes({200, 800});
    return splitter_;
}

QWidget* TfrmEditReport::buildInputTable(QWidget* parent)
{
    // The table is owned through unique_ptr, while the model and frame are raw pointers that the
    // destructor deletes.
    inputTable_ = std::make_unique<reports::TInputTable>(session_.data(), session_.templateDocument(),
                                                         session_.newRowIdSource(), session_.ui());
    // The template version is set before the link, the model and the frame are built on this
    // table.
    inputTable_->FVersionFT = reports::GetTemplateVersion(&session_.templateDocument());
    inputLink_ = std::make_unique<workflow::InputTableLink>(*inputTable_, session_);
    inputModel_ = new models::InputTableModel(*inputTable_, this);
    inputFrame_ = new TfrDI_InputTable(*inputModel_, session_.ui(), bus_, parent);
    inputFrame_->SetReadOnly(session_.readOnly());
    // One set of view switches: the tool bar, the status bar and the grid's context menu.
    inputFrame_->setViewActions(
        {actFixedStub, actAutoHeightHeader, actAutoWidthTable, actWordWrapCells, actRefViewType});
    return inputFrame_;
}

void TfrmEditReport::connectInputTable()
{
    // The editor's commands and the autosave see the value typed into the open cell.
    inputLink_->setOpenEditor({[this](bool raiseError) { return inputFrame_->PostOpenEditor(raiseError); },
                               [this] { return inputFrame_->Modified(); }});
    // The model and the frame both report their errors through the session's ShowCurrentError.
    inputModel_->setErrorHandler([this] { session_.ShowCurrentError(); });
    inputFrame_->FOnError = [this] { session_.ShowCurrentError(); };
    connect(inputFrame_, &TfrDI_InputTable::editorChanged, this, &TfrmEditReport::updateActions);
    // The navigator asks the frame before it leaves the current table.
    navigator_.setCanChangeTable([this] { return inputFrame_->CanChangeCurrentTable(false); });
    inputFrame_->FIsFirstTable = [this] { return navigator_.AtFirstTable(); };
    inputFrame_->FIsLastTable = [this] { return navigator_.AtLastTable(); };
    inputFrame_->FOnDeleteInvalidRecords = [this] { deleteInvalidRowsInAllTables(); };
    // Any data change refreshes the commands, so for example Save follows the session's modified
    // flag.
    connect(inputModel_, &QAbstractItemModel::dataChanged, this, [this] { updateActions(); });
}

void TfrmEditReport::deleteInvalidRowsInAllTables()
{
    // Nothing happens unless the person confirms, or when no table is focused, or when there is no
    // first table.
    if (!platform::confirm(session_.ui(), workflow::kAskDeleteInvalidRows)) return;
    const auto remembered = navigator_.focused();
    if (!remembered || !navigator_.FocusFirstTable()) return;
    // The model shows the focused table, so each step of NextTable deletes the invalid rows of the
    // next table until the last one.
    do {
        inputModel_->deleteInvalidRecords();
    } while (navigator_.NextTable());
    // The loop walks back until the table focused at the start is reached again; with five tables
    // and the third remembered, it stops after two steps back.
    while (navigator_.focused() != remembered && navigator_.PriorTable()) {
    }
    updateActions();
}

QWidget* TfrmEditReport::buildCommentPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    comment_ = new QPlainTextEdit(page);
    comment_->setObjectName(QStringLiteral("memComment"));
    comment_->setPlainText(qs(session_.comment()));
    comment_->setToolTip(QStringLiteral("Используйте комбинацию клавиш Ctrl+Enter для перевода строки"));
    // Filtered so that Ctrl+Enter inserts a line break; see eventFilter.
    comment_->installEventFilter(this);
    layout->addWidget(comment_);
    return page;
}

QWidget* TfrmEditReport::buildControlBox()
{
    auto* box = new QGroupBox(QStringLiteral("Степень обязательности проведения контроля"), this);
    auto* layout = new QHBoxLayout(box);
    cbControlLevel_ = new QListWidget(box);
    cbControlLevel_->setFlow(QListView::LeftToRight);
    // Two text lines high, so the levels stay in a single horizontal row.
    cbControlLevel_->setMaximumHeight(cbControlLevel_->fontMetrics().height() * 2);
    for (const int level : session_.FillControlLevelList()) {
        auto* item = new QListWidgetItem(QString::number(level), cbControlLevel_);
        // The level number is kept in UserRole, where runControl reads it; every item starts
        // checked.
        item->setData(Qt::UserRole, level);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    cbOptionalExpr_ = new QCheckBox(QStringLiteral("Рекомендательные формулы"), box);
    cbStepByStepFormula_ = new QCheckBox(QStringLiteral("Пошаговый разбор формул контроля"), box);
    cbLiveControl_ = new QCheckBox(QStringLiteral("Контроль при вводе"), box);
    cbLiveControl_->setObjectName(QStringLiteral("cbLiveControl"));
    cbLiveControl_->setToolTip(
        QStringLiteral("Проверять формулы контроля при вводе значений и отмечать нарушения в таблице"));
    layout->addWidget(cbOptionalExpr_);
    layout->addWidget(cbControlLevel_, 1);
    layout->addWidget(cbStepByStepFormula_);
    layout->addWidget(cbLiveControl_);
    return box;
}

void TfrmEditReport::buildStatusBar(QWidget* host)
{
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    fontSize_ = new QSlider(Qt::Horizontal, host);
    fontSize_->setRange(workflow::kFontPositionMin, workflow::kFontPositionMax);
    // This is only the start value; restoreView then applies the stored position.
    fontSize_->setValue(workflow::kFontPositionDefault);
    fontSize_->setMaximumWidth(120);
    editMode_ = new QLabel(qs(workflow::EditModeText(session_.readOnly())), host);
    editMode_->setToolTip(QStringLiteral("Режим отчета: редактирование или просмотр"));
    autosave_ = new QCheckBox(QStringLiteral("Автосохранение отчета"), host);
    autosaveMinutes_ = new QSpinBox(host);
    autosaveMinutes_->setRange(workflow::kAutosaveMinutesMin, workflow::kAutosaveMinutesMax);
    autosaveMinutes_->setValue(workflow::kAutosaveMinutesDefault);
    autosaveMinutes_->setToolTip(QStringLiteral("Интервал автосохранения отчета в минутах"));
    auto* autoWidth = new QToolButton(host);
    autoWidth->setObjectName(QStringLiteral("btnAutoWidthTable"));
    autoWidth->setDefaultAction(actAutoWidthTable);
    autoWidth->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(autoWidth);
    layout->addWidget(new QLabel(QStringLiteral("Шрифт"), host));
    layout->addWidget(fontSize_);
    layout->addStretch();
    layout->addWidget(editMode_);
    layout->addWidget(autosave_);
    layout->addWidget(autosaveMinutes_);
    // Autosave cannot be turned on for a read-only report, and restartAutosave checks the same
    // flag.
    autosave_->setEnabled(!session_.readOnly());
    autosaveMinutes_->setEnabled(!session_.readOnly());
}

void TfrmEditReport::connectSession()
{
    connectInputTable();
    connectLiveControl();
    connect(actSaveReport, &QAction::triggered, this, &TfrmEditReport::saveReport);
    // Closing goes through the reject override, which first asks the session.
    connect(actClose, &QAction::triggered, this, &TfrmEditReport::reject);
    connect(actControlReport, &QAction::triggered, this, &TfrmEditReport::runControl);
    connect(actPrint, &QAction::triggered, this, &TfrmEditReport::printCopy);
    connect(actExport, &QAction::triggered, this, &TfrmEditReport::exportCopy);
    connect(actPriorTable, &QAction::triggered, this, [this] { moveTable(false); });
    connect(actNextTable, &QAction::triggered, this, [this] { moveTable(true); });
    connect(tabs_, &QTabWidget::currentChanged, this, &TfrmEditReport::tabChosen);
    // Ctrl+Tab switches tabs wherever the keyboard is (the grid, a cell editor, the memo).
    for (const bool forward : {true, false}) {
        auto* switchTab = new QAction(this);
        switchTab->setShortcut(forward ? QKeySequence(Qt::CTRL | Qt::Key_Tab)
                                       : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
        // The window-wide context lets the shortcut fire from any child widget, including a cell
        // editor or the memo.
        switchTab->setShortcutContext(Qt::WindowShortcut);
        addAction(switchTab);
        connect(switchTab, &QAction::triggered, this, [this, forward] {
            const int count = tabs_->count();
            // Adding count - 1 instead of subtracting 1 keeps the value non-negative: with 3 tabs,
            // going back from 0 gives (0 + 2) % 3 = 2, and going forward from 2 gives 3 % 3 = 0.
            const int next = (tabs_->currentIndex() + (forward ? 1 : count - 1)) % count;
            if (mayLeaveTab(next)) tabs_->setCurrentIndex(next);
        });
    }
    // Clicks on the tab bar are checked in eventFilter before the bar switches tabs.
    tabs_->tabBar()->installEventFilter(this);
    connect(actShowingTableNav, &QAction::toggled, this, [this](bool shown) {
        navigatorView_->setVisible(shown);
        actShowingTableNav->setToolTip(qs(workflow::TableListHint(shown)));
    });
    // The slider clamps to its range, so at either end these buttons change nothing.
    connect(actDecreaseFont, &QAction::triggered, this, [this] { fontSize_->setValue(fontSize_->value() - 1); });
    connect(actIncreaseFont, &QAction::triggered, this, [this] { fontSize_->setValue(fontSize_->value() + 1); });
    connect(fontSize_, &QSlider::valueChanged, this, &TfrmEditReport::applyFontSize);
    connect(autosave_, &QCheckBox::toggled, this, &TfrmEditReport::restartAutosave);
    // A new interval restarts the count from zero.
    connect(autosaveMinutes_, &QSpinBox::valueChanged, this, &TfrmEditReport::restartAutosave);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The timer is stopped during the save and restarted after it, so the next interval counts
        // from the end of this save.
        timer_.stop();
        guarded([this] { session_.Autosave(); });
        restartAutosave();
        updateActions();
    });
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        // Text set while loadingComment_ is true is not copied into the session.
        if (!loadingComment_) session_.setComment(str(comment_->toPlainText()));
        updateActions();
    });
    persons_->onModified = [this] {
        // Any edit of the persons marks the whole report modified.
        session_.setModified();
        updateActions();
    };
    navigatorView_->onTableChanged = [this] {
        // The part caption comes from the part index of the newly focused table.
        if (const auto& at = navigator_.focused())
            inputFrame_->SetPartCaption(qs(navigator_.parts()[at->part].caption));
        updateActions();
    };
    // The session can start control itself and set the two control check boxes; the destructor
    // clears these hooks.
    session_.setEventHooks({[this] { runControl(); }, [this](bool on) { cbOptionalExpr_->setChecked(on); },
                            [this](bool on) { cbStepByStepFormula_->setChecked(on); }});
}

void TfrmEditReport::showFirstTable()
{
    // The caption is set here as well as in updateActions, so the hidden label names the first
    // table.
    navigator_.FocusFirstTable();
    if (const auto* table = navigator_.focusedTable()) tableCaption_->setText(qs(table->caption));
    updateActions();
}

void TfrmEditReport::updateActions()
{
    workflow::EditorCommandInput input;
    input.readOnly = session_.readOnly();
    input.modified = session_.Modified();
    input.isNew = session_.isNew();
    input.controlled = session_.FControlled();
    input.atFirstTable = navigator_.AtFirstTable();
    input.atLastTable = navigator_.AtLastTable();
    // The enabled state of every command comes from workflow::EditorCommands, computed from these
    // flags.
    const auto states = workflow::EditorCommands(input);
    actSaveReport->setEnabled(states.save);
    actPriorTable->setEnabled(states.priorTable);
    actNextTable->setEnabled(states.nextTable);
    actControlReport->setEnabled(states.control);
    actPrint->setEnabled(states.print);
    actExport->setEnabled(states.exportReport);
    if (const auto* table = navigator_.focusedTable()) tableCaption_->setText(qs(table->caption));
}

void TfrmEditReport::showTab(workflow::EditorTab tab)
{
    // The indices match the order in which the constructor added the tabs; setCurrentIndex also
    // runs tabChosen, which posts the open cell editor when leaving the data tab.
    switch (tab) {
        case workflow::EditorTab::Data:
            tabs_->setCurrentIndex(0);
            inputFrame_->focusGrid();
            break;
        case workflow::EditorTab::Persons:
            tabs_->setCurrentIndex(1);
            persons_->grid()->setFocus();
            break;
        case workflow::EditorTab::Comment:
            tabs_->setCurrentIndex(2);
            comment_->setFocus();
            break;
    }
}

bool TfrmEditReport::saveReport()
{
    // Autosave is stopped so that it cannot run in the middle of the save.
    timer_.stop();
    bool saved = false;
    guarded([this, &saved] { saved = session_.SaveReport(true); });
    // When the session refuses, the tab it names is shown so the person can see the problem.
    if (!saved && session_.refusedTab()) showTab(*session_.refusedTab());
    // The persons frame is reloaded whether or not the save succeeded.
    persons_->Reload();
    restartAutosave();
    updateActions();
    return saved;
}

void TfrmEditReport::runControl()
{
    std::vector<int> levels;
    for (int row = 0; row < cbControlLevel_->count(); ++row)
        levels.push_back(cbControlLevel_->item(row)->data(Qt::UserRole).toInt());
    const bool recommended = cbOptionalExpr_->isChecked();
    const bool steps = cbStepByStepFormula_->isChecked();
    // Control is disabled while it runs; updateActions then sets it again from the rules.
    actControlReport->setEnabled(false);
    std::optional<workflow::ReportEditorSession::ControlOutcome> outcome;
    guarded([&] { outcome = session_.RunControl(recommended, steps, levels); });
    updateActions();
    // Without an outcome, control did not run; the tab the session refused, if any, is shown.
    if (!outcome) {
        if (session_.refusedTab()) showTab(*session_.refusedTab());
        return;
    }
    // The protocol window is created once, owned by this dialog and reused on later runs.
    if (!protocol_) {
        protocol_ = new TfrmProtocolControl(session_.ui(), this);
        connect(protocol_, &TfrmProtocolControl::placeChosen, this, &TfrmEditReport::openProtocolPlace);
    }
    protocol_->setRecommended(recommended);
    protocol_->setStepByStep(steps);
    protocol_->ShowProtocol(outcome->html, outcome->verdict);
    // It is shown without blocking, so the person can keep editing while choosing places in the
    // protocol.
    protocol_->show();
    protocol_->raise();
}

void TfrmEditReport::restartAutosave()
{
    // The timer runs only while autosave is checked and the report is editable; AutosaveIntervalMs
    // turns the minutes into milliseconds.
    timer_.stop();
    if (autosave_->isChecked() && !session_.readOnly())
        timer_.start(workflow::AutosaveIntervalMs(autosaveMinutes_->value()));
}

void TfrmEditReport::applyFontSize(int position)
{
    QFont content = inputFrame_->grid()->font();
    // Content and header sizes are derived separately from the same slider position.
    content.setPointSize(workflow::ContentFontPoints(position));
    QFont header = inputFrame_->header()->font();
    header.setPointSize(workflow::HeaderFontPoints(position));
    inputFrame_->setFonts(content, header);
}

// "VisibleCaptionButtons": buttons with their caption under the icon (65 by 55) or the
// icon alone (40 by 40).
void TfrmEditReport::applyButtonCaptions()
{
    bool captions = true;
    // If the settings cannot be read, the buttons keep their captions.
    try {
        captions = platform::TIniStorage(&session_.ui()).VisibleCaptionButtons();
    } catch (const std::exception&) {
        captions = true;
    }
    const auto geometry = workflow::EditorButtonGeometry(captions);
    bar_->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    bar_->setIconSize(QSize(24, 24));
    // The width and height from EditorButtonGeometry are applied to the tool bar buttons.
    FitCaptionButtons(bar_, geometry.width, geometry.height);
}

void TfrmEditReport::reject()
{
    // Esc first closes an open protocol window and leaves the editor open.
    if (protocol_ && protocol_->isVisible()) {
        protocol_->close();
        return;
    }
    bool mayClose = false;
    guarded([this, &mayClose] { mayClose = session_.CloseQuery(); });
    // A refused close keeps the editor open, shows the tab the session named and refreshes the
    // persons and the commands.
    if (!mayClose) {
        if (session_.refusedTab()) showTab(*session_.refusedTab());
        persons_->Reload();
        updateActions();
        return;
    }
    // The autosave timer stops before the dialog closes.
    timer_.stop();
    QDialog::reject();
}

void TfrmEditReport::keyPressEvent(QKeyEvent* event)
{
    const bool pageKey = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    // PgUp and PgDn without modifiers move between tables only while the data tab is current.
    if (pageKey && event->modifiers() == Qt::NoModifier && tabs_->currentIndex() == 0) {
        moveTable(event->key() == Qt::Key_PageDown);
        return;
    }
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        // Switching here skips mayLeaveTab, but tabChosen still posts the cell editor when this
        // leaves the data tab.
        tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmEditReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show started by the program fits the navigator, so a show sent by the window system
    // leaves the person's splitter alone.
    if (!event->spontaneous()) fitNavigatorWidth();
    // Typing starts in the grid, on the first editable cell of the first table.
    if (tabs_->currentIndex() == 0) inputFrame_->focusGrid();
}

// Leaving the data tab posts the open cell editor first; a value that cannot be posted
// keeps the data tab (asked before the switch: hiding the page would close the editor).
bool TfrmEditReport::mayLeaveTab(int index)
{
    // Only a move away from the data tab needs the cell editor posted.
    if (tabs_->currentIndex() != 0 || index == 0) return true;
    bool posted = false;
    guarded([this, &posted] { posted = inputFrame_->PostOpenEditor(true); });
    // When the post fails, focus goes back to the grid so the person can correct the value.
    if (!posted) inputFrame_->focusGrid();
    return posted;
}

bool TfrmEditReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = tabs_->tabBar()->tabAt(mouse->position().toPoint());
        // A click on a tab that cannot be left is swallowed; a click outside any tab gives -1 and
        // passes on.
        if (index >= 0 && !mayLeaveTab(index)) return true;
    }
    if (watched == comment_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Enter inserts a line break unless the memo is read-only; other keys go on to the
        // base filter.
        if (enter && key->modifiers().testFlag(Qt::ControlModifier) && !comment_->isReadOnly()) {
            comment_->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A chosen tab focuses its grid or memo. Leaving the data tab posts the open cell editor
// first; a value that cannot be posted keeps the data tab (its message is shown).
void TfrmEditReport::tabChosen(int index)
{
    // shownTab_ holds the tab that was shown before this signal, because currentChanged arrives
    // after the switch; this covers switches that did not pass through mayLeaveTab, such as
    // keyPressEvent and showTab.
    if (shownTab_ == 0 && index != 0) {
        bool posted = false;
        guarded([this, &posted] { posted = inputFrame_->PostOpenEditor(true); });
        if (!posted) {
            // Signals are blocked so that going back to tab 0 does not run tabChosen again, and
            // shownTab_ stays 0.
            const QSignalBlocker blocker(tabs_);
            tabs_->setCurrentIndex(0);
            inputFrame_->focusGrid();
            return;
        }
    }
    shownTab_ = index;
    if (index == 0) inputFrame_->focusGrid();
    if (index == 1) persons_->grid()->setFocus();
    if (index == 2) comment_->setFocus();
    updateActions();
}

void TfrmEditReport::moveTable(bool forward)
{
    guarded([this, forward] {
        // The frame can refuse to leave the table, for example when a value cannot be posted; the
        // grid then keeps the focus.
        if (!inputFrame_->CanChangeCurrentTable(true)) {
            inputFrame_->focusGrid();
            return;
        }
        if (forward) {
            navigator_.NextTable();
        } else {
            navigator_.PriorTable();
        }
    });
    updateActions();
}

void TfrmEditReport::restoreView()
{
    const ViewState state(kWindowName);
    state.restoreGeometry(*this);
    // Stored flags default to: list shown, word wrap on, fixed stub, header height, auto width and
    // tree reference view off.
    actShowingTableNav->setChecked(state.readFlag(kView, "ShowingTableNav", true));
    navigatorView_->setVisible(actShowingTableNav->isChecked());
    actShowingTableNav->setToolTip(qs(workflow::TableListHint(actShowingTableNav->isChecked())));
    actWordWrapCells->setChecked(state.readFlag(kView, "WordWrapCells", true));
    actFixedStub->setChecked(state.readFlag(kView, "FixedStub", false));
    inputFrame_->setFixedStub(actFixedStub->isChecked());
    inputFrame_->setWordWrap(actWordWrapCells->isChecked());
    actAutoHeightHeader->setChecked(state.readFlag(kView, "AutoHeightHeader", false));
    actAutoWidthTable->setChecked(state.readFlag(kView, "AutoWidthTable", false));
    actRefViewType->setChecked(state.readFlag(kView, "RefViewTree", false));
    inputFrame_->setAutoHeightHeader(actAutoHeightHeader->isChecked());
    // The checked RefViewTree flag selects mode 2, otherwise mode 1.
    inputFrame_->setReferenceMode(actRefViewType->isChecked() ? 2 : 1);
    // A stored font position outside the slider's range is clamped before use.
    fontSize_->setValue(workflow::ClampFontPosition(state.readNumber(kView, "FontSize", workflow::kFontPositionDefault)));
    applyFontSize(fontSize_->value());
    autosaveMinutes_->setValue(state.readNumber(kView, "AutoSaveInterval", workflow::kAutosaveMinutesDefault));
    // connectSession has already run, so checking this starts the autosave timer through
    // restartAutosave.
    autosave_->setChecked(state.readFlag(kView, "AutoSave", false));
    storedNavigatorWidth_ = state.readNumber(kView, "NavigatorWidth", 0);
    if (storedNavigatorWidth_ > 0)
        splitter_->setSizes({storedNavigatorWidth_, std::max(400, width() - storedNavigatorWidth_)});
}

// Without a width the person chose, the list of parts and tables opens as wide as its
// longest caption, up to two fifths of the window.
void TfrmEditReport::fitNavigatorWidth()
{
    if (storedNavigatorWidth_ > 0) return;
    // For example, a 1000-pixel splitter with a 5-pixel handle gives 995; the cap is 995 * 2 / 5 =
    // 398, so content needing 250 gets 250 and the grid gets 745.
    const int total = splitter_->width() - splitter_->handleWidth();
    const int navigatorWidth = std::min(navigatorView_->contentWidth(), total * 2 / 5);
    splitter_->setSizes({navigatorWidth, total - navigatorWidth});
}

void TfrmEditReport::saveView()
{
    ViewState state(kWindowName);
    state.saveGeometry(*this);
    state.writeFlag(kView, "ShowingTableNav", actShowingTableNav->isChecked());
    state.writeFlag(kView, "WordWrapCells", actWordWrapCells->isChecked());
    state.writeFlag(kView, "FixedStub", actFixedStub->isChecked());
    state.writeFlag(kView, "AutoHeightHeader", actAutoHeightHeader->isChecked());
    state.writeFlag(kView, "AutoWidthTable", actAutoWidthTable->isChecked());
    state.writeFlag(kView, "RefViewTree", actRefViewType->isChecked());
    state.writeNumber(kView, "FontSize", fontSize_->value());
    state.writeNumber(kView, "AutoSaveInterval", autosaveMinutes_->value());
    state.writeFlag(kView, "AutoSave", autosave_->isChecked());
    // The width is saved only while the list is visible, so a hidden list keeps the width stored
    // earlier; 200 is used if the splitter reports no sizes.
    if (navigatorView_->isVisible()) state.writeNumber(kView, "NavigatorWidth", splitter_->sizes().value(0, 200));
}

}  // namespace ovidat::ui
