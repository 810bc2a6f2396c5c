/*
 * Runs the main window: a header, a template grid over a report grid in a vertical splitter, two
 * tool bars and a status bar. Command objects created in the constructor register their actions
 * through addMainAction and addReportAction. Each registration rebuilds the tool bars and menus
 * and recomputes action states. Selection flows from RefreshTemplateList to selectFocusedTemplate,
 * which loads the template's names document, then to reloadReports and reportFocusChanged, which
 * moves the report store to the focused report; updateCommands then sets every action's visibility
 * and enabled state. currentIdFT_ and refreshing_ stop repeat loads and keep focus signals fired
 * during a refill from acting.
 */
#include "ui/FrmTemplateList.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/DataBaseDataModule.h"
#include "app/IStartupHost.h"
#include "platform/IniStorage.h"
#include "app/MainWindowCommands.h"
#include "ui/CaptionButtons.h"
#include "ui/ESNListCommand.h"
#include "ui/FrmConfig.h"
#include "ui/FrmHistoryReport.h"
#include "ui/NewReportCommands.h"
#include "ui/QtUserInteraction.h"
#include "ui/ReportEditCommands.h"
#include "ui/ReportGrid.h"
#include "ui/ReportStateCommands.h"
#include "ui/SubmissionCommands.h"
#include "ui/TemplateGrid.h"
#include "ui/SyncFTListCommand.h"
#include "ui/UserListCommand.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

// The same string names the stored view state and the section holding the splitter bytes.
constexpr const char* kWindowName = "TfrmTemplateList";
constexpr const char* kWindowSection = "TfrmTemplateList";

using app::MainCommand;
using app::ReportCommand;

// The report tool bar in its order; "Создать на подобие" is the drop-down of "Создать".
constexpr ReportCommand kReportToolBarOrder[] = {
    ReportCommand::Create,  ReportCommand::Edit,       ReportCommand::View,    ReportCommand::Delete,
    ReportCommand::History, ReportCommand::State,      ReportCommand::Coordinate, ReportCommand::Results,
    ReportCommand::Send,    ReportCommand::Ticket};

}  // namespace

// escape_ starts from the current time so the first Esc is measured against construction.
TfrmTemplateList::TfrmTemplateList(app::TDataBaseDataModule& dataModule, platform::IUserInteraction& ui, QWidget* parent)
    : QMainWindow(parent),
      dataModule_(dataModule),
      ui_(ui),
      commands_(std::make_unique<app::MainWindowCommands>(dataModule, ui)),
      escape_(app::DoubleEscapeRule::Clock::now())
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(qs(platform::kApplicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/logo.png")));
    // showSettings, showAbout and runHistory are replaceable members; the tool bar and header call
    // through them, so replacing one changes what those controls do.
    showSettings = [this] { openSettings(); };
    showAbout = [this] { openAbout(); };
    // By default the history window runs modally.
    runHistory = [](TfrmHistoryReport& window) { window.exec(); };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    header_ = buildHeader();
    layout->addWidget(header_);
    splitter_ = new QSplitter(Qt::Vertical, central);
    splitter_->setObjectName(QStringLiteral("mainSplitter"));
    auto* group = new QGroupBox(QStringLiteral("Формы государственных статистических наблюдений"), splitter_);
    auto* groupLayout = new QVBoxLayout(group);
    emptyHint_ = new QLabel(qs(app::kEmptyTemplateListHint), group);
    emptyHint_->setObjectName(QStringLiteral("emptyTemplateListHint"));
    emptyHint_->setWordWrap(true);
    emptyHint_->setStyleSheet(QStringLiteral("QLabel { background: #fff8dc; border: 1px solid #e0c97f; padding: 6px; }"));
    emptyHint_->hide();
    groupLayout->addWidget(emptyHint_);
    grid_ = new TemplateGrid(group);
    groupLayout->addWidget(grid_);
    splitter_->addWidget(group);
    splitter_->addWidget(buildReportGroup(splitter_));
    layout->addWidget(splitter_, 1);
    setCentralWidget(central);
    // The tool bars and menus need grid_ and reportGrid_ from above, and the command objects below
    // need them to exist before they register actions.
    buildToolBar();
    buildStatusBar();
    buildTemplateMenu();
    buildReportCommands();
    new UserListCommand(*this, dataModule_);
    new ReportEditCommands(*this, dataModule_);
    new NewReportCommands(*this, dataModule_, ui_);
    new ESNListCommand(*this, dataModule_);
    new ReportStateCommands(*this, dataModule_);
    new SubmissionCommands(*this, dataModule_);
    new SyncFTListCommand(*this, dataModule_);

    connect(grid_, &TemplateGrid::refreshRequested, this, [this] { RefreshTemplateList(true); });
    connect(grid_, &TemplateGrid::focusedTemplateChanged, this, [this] { selectFocusedTemplate(); });
    connect(grid_, &TemplateGrid::deleteKeyPressed, this, &TfrmTemplateList::deleteTemplate);
    connect(reportGrid_, &ReportGrid::refreshRequested, this, &TfrmTemplateList::RefreshReportList);
    connect(reportGrid_, &ReportGrid::focusedReportChanged, this, &TfrmTemplateList::reportFocusChanged);
    connect(reportGrid_, &ReportGrid::deleteKeyPressed, this, &TfrmTemplateList::deleteReport);
    // A double click with Ctrl runs View, without it Edit, and only when that action is registered
    // and enabled.
    connect(reportGrid_, &ReportGrid::reportDoubleClicked, this, [this](bool ctrl) {
        QAction* action = reportAction(ctrl ? ReportCommand::View : ReportCommand::Edit);
        if (action != nullptr && action->isEnabled()) action->trigger();
    });
    // The template list itself is first loaded in showEvent, not here.
    restoreViewState();
    ApplyCaptionButtons();
    updateCommands();
}

TfrmTemplateList::~TfrmTemplateList()
{
    // closeEvent also saves, so a closed and then destroyed window writes its view state twice.
    saveViewState();
}

QWidget* TfrmTemplateList::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    auto* logo = new QLabel(header);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/logo.png")).pixmap(40, 40));
    auto* title = new QLabel(qs(platform::kApplicationTitle), header);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    auto* version = new QLabel(QStringLiteral("Версия: ") + qs(dataModule_.session().FVersionSoftware), header);
    version->setObjectName(QStringLiteral("versionLabel"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(version);
    row->addWidget(logo);
    row->addLayout(texts);
    row->addStretch();
    // Each of the three labels gets the window as event filter, so a mouse release on any of them
    // opens About.
    for (QWidget* clickable : std::initializer_list<QWidget*>{logo, title, version}) {
        clickable->setCursor(Qt::PointingHandCursor);
        clickable->installEventFilter(this);
    }
    return header;
}

QWidget* TfrmTemplateList::buildReportGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Отчеты по выбранной форме"), parent);
    auto* groupLayout = new QVBoxLayout(group);
    auto* inner = new QGroupBox(QStringLiteral("Отчеты по текущему макету формы"), group);
    auto* innerLayout = new QVBoxLayout(inner);
    reportToolBar_ = new QToolBar(QStringLiteral("Отчеты"), inner);
    reportToolBar_->setObjectName(QStringLiteral("reportToolBar"));
    reportGrid_ = new ReportGrid(inner);
    innerLayout->addWidget(reportToolBar_);
    innerLayout->addWidget(reportGrid_, 1);
    groupLayout->addWidget(inner);
    return group;
}

void TfrmTemplateList::buildToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Главная"));
    toolBar_->setObjectName(QStringLiteral("mainToolBar"));
    toolBar_->setMovable(false);
    auto* refresh = new QAction(QIcon(QStringLiteral(":/icons/refresh.png")), QStringLiteral("Обновить"), this);
    auto* settings = new QAction(QIcon(QStringLiteral(":/icons/settings.png")), QStringLiteral("Настройки"), this);
    auto* about = new QAction(QIcon(QStringLiteral(":/icons/about.png")), QStringLiteral("Справка"), this);
    refresh->setStatusTip(QStringLiteral("Обновить список макетов"));
    settings->setStatusTip(QStringLiteral("Настройки программы"));
    about->setStatusTip(QStringLiteral("Сведения о программе"));
    connect(refresh, &QAction::triggered, this, [this] { RefreshTemplateList(true); });
    connect(settings, &QAction::triggered, this, [this] { showSettings(); });
    connect(about, &QAction::triggered, this, [this] { showAbout(); });
    // Refresh, Settings and About are the built-in main actions; command objects add more through
    // addMainAction.
    mainActions_ = {{MainCommand::Refresh, refresh}, {MainCommand::Settings, settings}, {MainCommand::About, about}};
    rebuildMainToolBar();
}

void TfrmTemplateList::buildStatusBar()
{
    userPanel_ = new QLabel(this);
    QFont bold = userPanel_->font();
    bold.setBold(true);
    userPanel_->setFont(bold);
    userPanel_->setMinimumWidth(100);
    hintPanel_ = new QLabel(this);
    statusBar()->addWidget(userPanel_);
    // Only the hint panel stretches; event() sends status tips to it so the login panel is never
    // overwritten.
    statusBar()->addWidget(hintPanel_, 1);
}

void TfrmTemplateList::buildTemplateMenu()
{
    auto* view = grid_->view();
    // With ActionsContextMenu the view's own action list is its context menu, which is why
    // rebuildTemplateMenu edits view->actions().
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    templateDelete_ = new QAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"), this);
    templateExport_ = new QAction(QStringLiteral("Экспорт макета..."), this);
    autoWidth_ = new QAction(QStringLiteral("Автоподбор по ширине окна"), view);
    autoWidth_->setCheckable(true);
    autoWidth_->setChecked(grid_->isAutoWidth());
    fitWidth_ = new QAction(QStringLiteral("Ширина по значению"), view);
    connect(templateDelete_, &QAction::triggered, this, &TfrmTemplateList::deleteTemplate);
    connect(templateExport_, &QAction::triggered, this, &TfrmTemplateList::exportTemplate);
    connect(autoWidth_, &QAction::toggled, grid_, &TemplateGrid::setAutoWidth);
    connect(fitWidth_, &QAction::triggered, grid_, &TemplateGrid::fitColumnsToValues);
    rebuildTemplateMenu();
}

void TfrmTemplateList::buildReportCommands()
{
    auto* view = reportGrid_->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    reportMenu_ = new QMenu(this);
    exportMenu_ = new QMenu(QStringLiteral("Экспорт"), this);
    createMenu_ = new QMenu(this);
    exportReport_ = new QAction(QStringLiteral("отчета..."), this);
    exportTicket_ = new QAction(QStringLiteral("квитанции..."), this);
    exportMenu_->addAction(exportReport_);
    exportMenu_->addAction(exportTicket_);
    reportAutoWidth_ = new QAction(QStringLiteral("Автоподбор по ширине окна"), this);
    reportAutoWidth_->setCheckable(true);
    reportFitWidth_ = new QAction(QStringLiteral("Ширина по значению"), this);
    connect(exportReport_, &QAction::triggered, this, [this] { exportReport(false); });
    connect(exportTicket_, &QAction::triggered, this, [this] { exportReport(true); });
    connect(reportAutoWidth_, &QAction::toggled, reportGrid_, &ReportGrid::setAutoWidth);
    connect(reportFitWidth_, &QAction::triggered, reportGrid_, &ReportGrid::fitColumnsToValues);
    // The click point is in viewport coordinates and is mapped to the screen before the menu pops
    // up.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& point) { reportMenu_->popup(view->viewport()->mapToGlobal(point)); });

    auto* remove = new QAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"), this);
    auto* history =
        new QAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("История"), this);
    connect(remove, &QAction::triggered, this, &TfrmTemplateList::deleteReport);
    connect(history, &QAction::triggered, this, &TfrmTemplateList::showHistory);
    // Delete and History are registered here; other report commands arrive from the command
    // objects.
    addReportAction(ReportCommand::Delete, remove);
    addReportAction(ReportCommand::History, history);
}

void TfrmTemplateList::addMainAction(app::MainCommand command, QAction* action)
{
    // Registering a command again replaces its earlier action.
    mainActions_[command] = action;
    rebuildMainToolBar();
    // Synchronise also heads the template context menu, so that menu is rebuilt only for it.
    if (command == MainCommand::Synchronise) rebuildTemplateMenu();
    ApplyCaptionButtons();
    updateCommands();
}

void TfrmTemplateList::addReportAction(app::ReportCommand command, QAction* action)
{
    reportActions_[command] = action;
    rebuildReportToolBar();
    rebuildReportMenu();
    ApplyCaptionButtons();
    updateCommands();
}

void TfrmTemplateList::extendHistoryWindow(std::function<void(TfrmHistoryReport&)> extension)
{
    // Extensions run, in the order added, on every history window just before it is shown.
    historyExtensions_.push_back(std::move(extension));
}

QAction* TfrmTemplateList::mainAction(app::MainCommand command) const
{
    const auto found = mainActions_.find(command);
    return found == mainActions_.end() ? nullptr : found->second;
}

QAction* TfrmTemplateList::reportAction(app::ReportCommand command) const
{
    const auto found = reportActions_.find(command);
    return found == reportActions_.end() ? nullptr : found->second;
}

// The main tool bar in the order of the commands.
void TfrmTemplateList::rebuildMainToolBar()
{
    toolBar_->clear();
    for (const auto& [command, action] : mainActions_) toolBar_->addAction(action);
}

void TfrmTemplateList::rebuildReportToolBar()
{
    reportToolBar_->clear();
    // createMenu_ is cleared and refilled on every rebuild, so it holds at most the one CreateLike
    // action.
    createMenu_->clear();
    QAction* createLike = reportAction(ReportCommand::CreateLike);
    for (ReportCommand command : kReportToolBarOrder) {
        QAction* action = reportAction(command);
        if (action == nullptr) continue;
        reportToolBar_->addAction(action);
        // CreateLike never gets a button of its own: it appears only as the drop-down of Create,
        // so without Create it is absent from the tool bar.
        if (command != ReportCommand::Create || createLike == nullptr) continue;
        createMenu_->addAction(createLike);
        if (auto* button = qobject_cast<QToolButton*>(reportToolBar_->widgetForAction(action))) {
            button->setMenu(createMenu_);
            // MenuButtonPopup keeps the button's main part running Create while the arrow opens
            // the drop-down.
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

// "Создать", "Изменить", "Просмотр", "История" | "Удалить" | "Отправить", "Квитанция" |
// "Экспорт" | the width items; absent commands leave no empty group.
void TfrmTemplateList::rebuildReportMenu()
{
    reportMenu_->clear();
    const std::vector<std::vector<ReportCommand>> groups = {
        {ReportCommand::Create, ReportCommand::Edit, ReportCommand::View, ReportCommand::History},
        {ReportCommand::Delete},
        {ReportCommand::Send, ReportCommand::Ticket}};
    for (const auto& group : groups) {
        bool added = false;
        for (ReportCommand command : group) {
            if (QAction* action = reportAction(command)) {
                reportMenu_->addAction(action);
                added = true;
            }
        }
        // A separator follows a group only if it added something, e.g. with Delete alone the menu
        // reads "Удалить", separator, "Экспорт".
        if (added) reportMenu_->addSeparator();
    }
    reportMenu_->addMenu(exportMenu_);
    reportMenu_->addSeparator();
    reportMenu_->addAction(reportAutoWidth_);
    reportMenu_->addAction(reportFitWidth_);
}

void TfrmTemplateList::rebuildTemplateMenu()
{
    auto* view = grid_->view();
    // Every action is removed first so repeated rebuilds do not duplicate entries.
    for (QAction* action : view->actions()) view->removeAction(action);
    if (QAction* synchronise = mainAction(MainCommand::Synchronise)) {
        view->addAction(synchronise);
        auto* separator = new QAction(view);
        separator->setSeparator(true);
        view->addAction(separator);
    }
    auto separator = [view] {
        auto* line = new QAction(view);
        line->setSeparator(true);
        return line;
    };
    view->addActions({templateDelete_, separator(), templateExport_, separator(), autoWidth_, fitWidth_});
}

void TfrmTemplateList::applyCaptions(QToolBar* toolBar, bool captions)
{
    toolBar->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // Buttons with captions use 24-pixel icons; icon-only buttons use 28 pixels.
    toolBar->setIconSize(QSize(captions ? 24 : 28, captions ? 24 : 28));
    const auto widthOf = [this, captions](const QAction* action) {
        // Only the Coordinate button gets its own width; every button takes the height of a normal
        // button.
        return app::CaptionButtonGeometry(captions, action == reportAction(ReportCommand::Coordinate)).width;
    };
    FitCaptionButtons(toolBar, widthOf, app::CaptionButtonGeometry(captions, false).height);
    for (QAction* action : toolBar->actions()) {
        // The tooltip carries the name so icon-only buttons can still be identified.
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
            button->setToolTip(action->text());
    }
}

void TfrmTemplateList::ApplyCaptionButtons()
{
    bool captions = true;
    try {
        // A failing storage read falls back to showing captions.
        captions = platform::TIniStorage(&ui_).VisibleCaptionButtons();
    } catch (const std::exception&) {
        captions = true;
    }
    applyCaptions(toolBar_, captions);
    applyCaptions(reportToolBar_, captions);
}

app::ReportCommandInputs TfrmTemplateList::reportInputs() const
{
    auto& templates = dataModule_.templateList();
    const auto* report = reportGrid_->focusedReport();
    app::ReportCommandInputs in;
    in.personalMode = dataModule_.session().FIsPersonalMode;
    in.databaseConnected = dataModule_.DataBase().isOpen();
    // With no current template (currentIdFT_ at 0) the list counts as empty even if the grid has
    // rows.
    in.templateListEmpty = grid_->isEmpty() || currentIdFT_ <= 0;
    in.templateDocumentLoaded = names_.loaded();
    in.templateWithdrawn = currentIdFT_ > 0 && templates.isWithdrawn(currentIdFT_);
    in.reportListEmpty = reportGrid_->isEmpty();
    // -1 stands for no focused report.
    in.reportState = report ? report->STATE : -1;
    in.reportHasTicket = report && report->hasTicket;
    return in;
}

void TfrmTemplateList::updateCommands()
{
    const bool personal = dataModule_.session().FIsPersonalMode;
    const bool connected = dataModule_.DataBase().isOpen();
    for (const auto& [command, action] : mainActions_) {
        const auto state = app::MainCommandState(command, personal, connected);
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
    }
    // The hint shows only for an open, empty database, not when the database is closed.
    emptyHint_->setVisible(connected && grid_->isEmpty());
    const bool templates = app::IsTemplateCommandEnabled(grid_->isEmpty());
    templateDelete_->setEnabled(templates);
    templateExport_->setEnabled(templates);
    const auto inputs = reportInputs();
    for (const auto& [command, action] : reportActions_) {
        const auto state = app::ReportCommandState(command, inputs);
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
    }
    // The two export items are not in reportActions_, so their state is computed here on its own.
    exportReport_->setEnabled(app::ReportCommandState(ReportCommand::ExportReport, inputs).enabled);
    exportTicket_->setEnabled(app::ReportCommandState(ReportCommand::ExportTicket, inputs).enabled);
    // The login panel is hidden in personal mode.
    userPanel_->setVisible(!personal);
    userPanel_->setText(qs(dataModule_.session().FCurrentUserLogin));
}

// The error handler may raise the general database text instead of showing it.
void TfrmTemplateList::showErrorOf(const std::exception& error)
{
    try {
        std::string text;
        dataModule_.errorHandler().ExceptionHandling(error, text, true);
    } catch (const std::exception& general) {
        platform::showError(ui_, general.what());
    }
}

void TfrmTemplateList::RefreshTemplateList(bool keepPosition)
{
    // Reset so that selectFocusedTemplate treats whatever ends up focused as new and reloads its
    // reports.
    currentIdFT_ = 0;
    // Blocks selectFocusedTemplate while the grid is refilled, since the grid's focus signals fire
    // during setTemplates.
    refreshing_ = true;
    auto& templates = dataModule_.templateList();
    try {
        // A closed database is reopened first; if that fails the list is emptied, and the grid is
        // refilled in every case.
        if (!dataModule_.DataBase().isOpen() && !dataModule_.OpenDatabase()) {
            templates.clear();
        } else {
            templates.RefreshLocalFTList(dataModule_.ReadTransaction(), keepPosition);
        }
    } catch (const std::exception& error) {
        showErrorOf(error);
    }
    std::set<std::int64_t> withdrawn;
    for (const auto& item : templates.items()) {
        if (templates.isWithdrawn(item.ID_FT)) withdrawn.insert(item.ID_FT);
    }
    grid_->setTemplates(templates.items(), withdrawn);
    // With keepPosition the list's current template is focused again; if it is gone, or without
    // keepPosition, the first row is.
    if (!keepPosition || !grid_->focusTemplate(templates.currentId())) grid_->focusFirst();
    refreshing_ = false;
    // Reset again before the one real selection below so it always loads.
    currentIdFT_ = 0;
    selectFocusedTemplate();
    updateCommands();
}

// The focused template becomes the current one (ignored while a refresh is under way):
// its document is loaded, the detailing column follows it and its reports are read.
void TfrmTemplateList::selectFocusedTemplate()
{
    if (refreshing_) return;
    const std::int64_t focused = grid_->focusedId();
    if (focused == currentIdFT_) return;
    currentIdFT_ = focused;
    // Cleared first so a failed load leaves no names, which hides the detailing column.
    names_ = {};
    if (focused > 0) {
        dataModule_.templateList().locate(focused);
        try {
            names_ = reports::TemplateNames::LoadFormTemplateXMLFromDS(dataModule_.ReadTransaction(), focused);
        } catch (const std::exception& error) {
            showErrorOf(error);
        }
    }
    reportGrid_->setDetailingVisible(names_.hasDetailingList());
    if (focused > 0) {
        reloadReports(true);
    } else {
        reportGrid_->clear();
    }
    updateCommands();
}

// The store's report list re-read into the grid; with keepPosition the focused report stays.
void TfrmTemplateList::reloadReports(bool keepPosition)
{
    auto& store = dataModule_.reportStore();
    // The store is moved to the grid's focused report first so its own keepPosition keeps that
    // report.
    if (keepPosition && reportGrid_->focusedId() > 0) store.locateReport(reportGrid_->focusedId());
    try {
        store.RefreshReportList(keepPosition);
    } catch (const std::exception& error) {
        showErrorOf(error);
    }
    // The grid then refocuses the store's current report by id, falling back to the first row; -1
    // means no position was kept.
    const std::int64_t current = keepPosition && store.currentReport() ? store.currentReport()->ID_RPTI : -1;
    reportGrid_->setReports(store.reports(), names_, dataModule_.session().FIsPersonalMode);
    if (current == -1 || !reportGrid_->focusReport(current)) reportGrid_->focusFirst();
    reportFocusChanged();
}

void TfrmTemplateList::RefreshReportList()
{
    // Without a current template there is nothing to read.
    if (currentIdFT_ <= 0) return;
    reloadReports(true);
}

void TfrmTemplateList::reportFocusChanged()
{
    const std::int64_t focused = reportGrid_->focusedId();
    if (focused > 0) dataModule_.reportStore().locateReport(focused);
    updateCommands();
}

void TfrmTemplateList::runKeepingReportPosition(const std::function<void()>& command)
{
    // The grid position is taken before the command; the reload without keepPosition is followed
    // by a restore of these row numbers. After a delete the same row then shows the next report.
    const ReportGrid::Position position = reportGrid_->position();
    try {
        command();
    } catch (const std::exception& error) {
        showErrorOf(error);
    }
    if (currentIdFT_ > 0) reloadReports(false);
    reportGrid_->restorePosition(position);
    reportFocusChanged();
}

bool TfrmTemplateList::focusReport(std::int64_t idRpti)
{
    // An id not in the grid leaves both the grid and the store unchanged.
    if (!reportGrid_->focusReport(idRpti)) return false;
    reportFocusChanged();
    return true;
}

// Function 4 and the question; then the template goes with its reports and the grid keeps
// its focused and top row numbers.
void TfrmTemplateList::deleteTemplate()
{
    if (!templateDelete_->isEnabled() || grid_->focusedId() <= 0) return;
    // The list is positioned on the focused template first because MayDeleteTemplate works on the
    // list's current template.
    dataModule_.templateList().locate(grid_->focusedId());
    if (!commands_->MayDeleteTemplate()) return;
    const std::int64_t idFT = dataModule_.templateList().currentId();
    currentIdFT_ = 0;
    // Kept as row numbers, so after the refill the same row shows the next template.
    const TemplateGrid::Position position = grid_->position();
    dataModule_.reportStore().DeleteFTById(idFT);
    // Unlike RefreshTemplateList, this does not reopen a closed database.
    refreshing_ = true;
    auto& templates = dataModule_.templateList();
    try {
        templates.RefreshLocalFTList(dataModule_.ReadTransaction(), true);
    } catch (const std::exception& error) {
        showErrorOf(error);
    }
    std::set<std::int64_t> withdrawn;
    for (const auto& item : templates.items()) {
        if (templates.isWithdrawn(item.ID_FT)) withdrawn.insert(item.ID_FT);
    }
    grid_->setTemplates(templates.items(), withdrawn);
    grid_->restorePosition(position);
    refreshing_ = false;
    selectFocusedTemplate();
    updateCommands();
}

void TfrmTemplateList::exportTemplate()
{
    if (!templateExport_->isEnabled() || grid_->focusedId() <= 0) return;
    dataModule_.templateList().locate(grid_->focusedId());
    commands_->ExportFormTemplate();
}

void TfrmTemplateList::deleteReport()
{
    QAction* action = reportAction(ReportCommand::Delete);
    // Also reached straight from the grid's Delete key, so the action's enabled state is checked
    // here.
    if (action == nullptr || !action->isEnabled()) return;
    runKeepingReportPosition([this] { commands_->DeleteCurrentReport(); });
}

// Function 6 for the report's unit and template, then the history window of the report.
void TfrmTemplateList::showHistory()
{
    QAction* action = reportAction(ReportCommand::History);
    if (action == nullptr || !action->isEnabled()) return;
    // The history window lives only for the call; reports are reloaded after it closes, keeping
    // the grid position.
    runKeepingReportPosition([this] {
        if (!commands_->MayShowHistory()) return;
        TfrmHistoryReport window(dataModule_, ui_, *commands_, names_, this);
        for (const auto& extension : historyExtensions_) extension(window);
        runHistory(window);
    });
}

void TfrmTemplateList::exportReport(bool ticket)
{
    QAction* action = ticket ? exportTicket_ : exportReport_;
    const auto* report = reportGrid_->focusedReport();
    if (!action->isEnabled() || report == nullptr) return;
    // The focused row is taken as a local value before the export runs.
    const reports::ReportVersionRow version = *report;
    commands_->ExportReportVersion(version, ticket ? reports::ExportKind::Ticket : reports::ExportKind::Report);
}

void TfrmTemplateList::openSettings()
{
    // The database name is read before the dialog so a change can be detected after it.
    const std::string databaseBefore = platform::TIniStorage(&ui_).DBName();
    TfrmConfig dialog(ui_, dataModule_.session().FIsPersonalMode,
                      [this](const std::string& name, bool show) {
                          return dataModule_.databaseService().TestConnectToDatabase(name, show);
                      },
                      this);
    dialog.setTestCentre([this](const app::ConfigValues& values) {
        exchange::TConnectParams params;
        params.Host = values.host;
        params.Port = values.port;
        params.Login = values.login;
        params.Password = values.password;
        params.ProxyLogin = values.proxyLogin;
        params.ProxyPassword = values.proxyPassword;
        return dataModule_.TestConnectToReceivingCenter(params, true);
    });
    // Cancelling leaves everything as it was.
    if (dialog.exec() != QDialog::Accepted) return;
    dataModule_.RestoreConnectParamsFromStorage();
    ApplyCaptionButtons();
    const bool databaseChanged = platform::TIniStorage(&ui_).DBName() != databaseBefore;
    // A new database name, or a database still closed, closes the database and reloads the
    // templates from scratch, which reopens it.
    if (databaseChanged || !dataModule_.DataBase().isOpen()) {
        currentIdFT_ = 0;
        reportGrid_->clear();
        dataModule_.CloseDataBase();
        RefreshTemplateList(false);
    }
}

QString TfrmTemplateList::aboutText() const
{
    int structure = -1;
    try {
        structure = dataModule_.GetVersionDB();
    } catch (const std::exception&) {
        // -1 is passed when reading the structure version fails.
        structure = -1;
    }
    return qs(app::AboutText(dataModule_.session().FVersionSoftware, structure));
}

void TfrmTemplateList::openAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(qs(app::kAboutCaption));
    box.setIconPixmap(QIcon(QStringLiteral(":/icons/logo.png")).pixmap(48, 48));
    box.setText(QStringLiteral("<b>%1</b>").arg(qs(platform::kApplicationTitle).toHtmlEscaped()));
    box.setInformativeText(aboutText());
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void TfrmTemplateList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // DoubleEscapeRule decides from the times of presses whether to close; an Esc that does
        // not close is swallowed.
        if (escape_.Press(app::DoubleEscapeRule::Clock::now())) close();
        return;
    }
    if (event->key() == Qt::Key_F1) return;  // the help key does nothing
    QMainWindow::keyPressEvent(event);
}

void TfrmTemplateList::closeEvent(QCloseEvent* event)
{
    bool ask = true;
    try {
        // A failing storage read falls back to asking.
        ask = platform::TIniStorage(&ui_).AskBeforeExitFromApp();
    } catch (const std::exception&) {
        ask = true;
    }
    if (!app::MayCloseMainWindow(ui_, ask)) {
        event->ignore();
        return;
    }
    saveViewState();
    event->accept();
}

void TfrmTemplateList::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show loads the template list and focuses the grid.
    if (shownOnce_) return;
    shownOnce_ = true;
    RefreshTemplateList(false);
    grid_->view()->setFocus();
}

// Control hints go to the second panel of the status bar, which keeps the login panel.
bool TfrmTemplateList::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        hintPanel_->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmTemplateList::eventFilter(QObject* watched, QEvent* event)
{
    // Only the header's three labels have this filter, so a release on any of them opens About.
    if (event->type() == QEvent::MouseButtonRelease && watched->parent() == header_) {
        showAbout();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmTemplateList::restoreViewState()
{
    const ViewState state(kWindowName);
    state.restoreGeometry(*this);
    grid_->restoreState(state);
    reportGrid_->restoreState(state);
    const QByteArray splitter = state.readBytes(kWindowSection, "Splitter");
    // The splitter is restored only if bytes were stored; otherwise its default sizes stay.
    if (!splitter.isEmpty()) splitter_->restoreState(splitter);
    // The menu check marks are brought in line with the grids' restored auto-width state.
    if (autoWidth_ != nullptr) autoWidth_->setChecked(grid_->isAutoWidth());
    reportAutoWidth_->setChecked(reportGrid_->isAutoWidth());
}

void TfrmTemplateList::saveViewState()
{
    ViewState state(kWindowName);
    state.saveGeometry(*this);
    grid_->saveState(state);
    reportGrid_->saveState(state);
    state.writeBytes(kWindowSection, "Splitter", splitter_->saveState());
}

}  // namespace ovidat::ui
