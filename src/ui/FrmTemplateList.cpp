#include "ui/FrmTemplateList.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/DataBaseDataModule.h"
#include "app/IStartupHost.h"
#include "app/IniStorage.h"
#include "ui/FrmConfig.h"
#include "ui/QtUserInteraction.h"
#include "ui/TemplateGrid.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {
constexpr const char* kWindowName = "TfrmTemplateList";
}  // namespace

TfrmTemplateList::TfrmTemplateList(app::TDataBaseDataModule& dataModule, app::IUserInteraction& ui, QWidget* parent)
    : QMainWindow(parent), dataModule_(dataModule), ui_(ui), escape_(app::DoubleEscapeRule::Clock::now())
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(qs(app::kApplicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/logo.png")));
    showSettings = [this] { openSettings(); };
    showAbout = [this] { openAbout(); };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    header_ = buildHeader();
    layout->addWidget(header_);
    auto* group = new QGroupBox(QStringLiteral("Формы государственных статистических наблюдений"), central);
    auto* groupLayout = new QVBoxLayout(group);
    grid_ = new TemplateGrid(group);
    groupLayout->addWidget(grid_);
    layout->addWidget(group, 1);
    setCentralWidget(central);
    buildToolBar();
    buildStatusBar();
    buildGridMenu();

    connect(grid_, &TemplateGrid::refreshRequested, this, [this] { RefreshTemplateList(true); });
    connect(grid_, &TemplateGrid::focusedTemplateChanged, this, [this] { selectFocusedTemplate(); });
    restoreViewState();
    ApplyCaptionButtons();
    updateCommands();
}

TfrmTemplateList::~TfrmTemplateList()
{
    saveViewState();
}

QWidget* TfrmTemplateList::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    auto* logo = new QLabel(header);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/logo.png")).pixmap(40, 40));
    auto* title = new QLabel(qs(app::kApplicationTitle), header);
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
    for (QWidget* clickable : std::initializer_list<QWidget*>{logo, title, version}) {
        clickable->setCursor(Qt::PointingHandCursor);
        clickable->installEventFilter(this);
    }
    return header;
}

void TfrmTemplateList::buildToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Главная"));
    toolBar_->setObjectName(QStringLiteral("mainToolBar"));
    toolBar_->setMovable(false);
    refresh_ = toolBar_->addAction(QIcon(QStringLiteral(":/icons/refresh.png")), QStringLiteral("Обновить"));
    settings_ = toolBar_->addAction(QIcon(QStringLiteral(":/icons/settings.png")), QStringLiteral("Настройки"));
    about_ = toolBar_->addAction(QIcon(QStringLiteral(":/icons/about.png")), QStringLiteral("Справка"));
    refresh_->setStatusTip(QStringLiteral("Обновить список макетов"));
    settings_->setStatusTip(QStringLiteral("Настройки программы"));
    about_->setStatusTip(QStringLiteral("Сведения о программе"));
    connect(refresh_, &QAction::triggered, this, [this] { RefreshTemplateList(true); });
    connect(settings_, &QAction::triggered, this, [this] { showSettings(); });
    connect(about_, &QAction::triggered, this, [this] { showAbout(); });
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
    statusBar()->addWidget(hintPanel_, 1);
}

void TfrmTemplateList::buildGridMenu()
{
    auto* view = grid_->view();
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    autoWidth_ = new QAction(QStringLiteral("Автоподбор по ширине окна"), view);
    autoWidth_->setCheckable(true);
    autoWidth_->setChecked(grid_->isAutoWidth());
    auto* fit = new QAction(QStringLiteral("Ширина по значению"), view);
    view->addAction(autoWidth_);
    view->addAction(fit);
    connect(autoWidth_, &QAction::toggled, grid_, &TemplateGrid::setAutoWidth);
    connect(fit, &QAction::triggered, grid_, &TemplateGrid::fitColumnsToValues);
}

void TfrmTemplateList::ApplyCaptionButtons()
{
    bool captions = true;
    try {
        captions = app::TIniStorage(&ui_).VisibleCaptionButtons();
    } catch (const std::exception&) {
        captions = true;
    }
    const auto geometry = app::CaptionButtonGeometry(captions, false);
    toolBar_->setToolButtonStyle(geometry.showCaption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    toolBar_->setIconSize(QSize(geometry.showCaption ? 24 : 28, geometry.showCaption ? 24 : 28));
    for (QAction* action : toolBar_->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action))) {
            button->setFixedSize(geometry.width, geometry.height);
            button->setToolTip(action->text());
        }
    }
}

void TfrmTemplateList::updateCommands()
{
    const bool personal = dataModule_.session().FIsPersonalMode;
    const bool connected = dataModule_.DataBase().isOpen();
    const std::pair<QAction*, app::MainCommand> commands[] = {{refresh_, app::MainCommand::Refresh},
                                                              {settings_, app::MainCommand::Settings},
                                                              {about_, app::MainCommand::About}};
    for (const auto& [action, command] : commands) {
        const auto state = app::MainCommandState(command, personal, connected);
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
    }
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
        app::showError(ui_, general.what());
    }
}

void TfrmTemplateList::RefreshTemplateList(bool keepPosition)
{
    currentIdFT_ = 0;
    try {
        if (!dataModule_.DataBase().isOpen() && !dataModule_.OpenDatabase()) {
            templates_.clear();
        } else {
            templates_.RefreshLocalFTList(dataModule_.ReadTransaction(), keepPosition);
        }
    } catch (const std::exception& error) {
        showErrorOf(error);
    }
    grid_->setTemplates(templates_.items(), {});
    if (!keepPosition || !grid_->focusTemplate(templates_.currentId())) grid_->focusFirst();
    currentIdFT_ = 0;
    selectFocusedTemplate();
    updateCommands();
}

// The focused template becomes the current one (ignored while a refresh is under way).
void TfrmTemplateList::selectFocusedTemplate()
{
    const std::int64_t focused = grid_->focusedId();
    if (focused == currentIdFT_) return;
    currentIdFT_ = focused;
    if (focused > 0) templates_.locate(focused);
}

void TfrmTemplateList::openSettings()
{
    const std::string databaseBefore = app::TIniStorage(&ui_).DBName();
    TfrmConfig dialog(ui_, dataModule_.session().FIsPersonalMode,
                      [this](const std::string& name, bool show) {
                          return dataModule_.databaseService().TestConnectToDatabase(name, show);
                      },
                      this);
    if (dialog.exec() != QDialog::Accepted) return;
    ApplyCaptionButtons();
    const bool databaseChanged = app::TIniStorage(&ui_).DBName() != databaseBefore;
    if (databaseChanged || !dataModule_.DataBase().isOpen()) {
        currentIdFT_ = 0;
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
        structure = -1;
    }
    return qs(app::AboutText(dataModule_.session().FVersionSoftware, structure));
}

void TfrmTemplateList::openAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(qs(app::kAboutCaption));
    box.setIconPixmap(QIcon(QStringLiteral(":/icons/logo.png")).pixmap(48, 48));
    box.setText(QStringLiteral("<b>%1</b>").arg(qs(app::kApplicationTitle).toHtmlEscaped()));
    box.setInformativeText(aboutText());
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void TfrmTemplateList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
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
        ask = app::TIniStorage(&ui_).AskBeforeExitFromApp();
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
    if (shownOnce_) return;
    shownOnce_ = true;
    RefreshTemplateList(false);
    grid_->view()->setFocus();
}

bool TfrmTemplateList::eventFilter(QObject* watched, QEvent* event)
{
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
    if (autoWidth_ != nullptr) autoWidth_->setChecked(grid_->isAutoWidth());
}

void TfrmTemplateList::saveViewState()
{
    ViewState state(kWindowName);
    state.saveGeometry(*this);
    grid_->saveState(state);
}

}  // namespace ovidat::ui
