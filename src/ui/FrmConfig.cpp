/*
 * Builds the settings dialog as seven tab pages of controls, with OK, Cancel and a per-page
 * defaults button. Values come from ini storage through app::LoadConfigValues; load() fills the
 * controls and keeps the full set in held_; values() reads the controls back over held_;
 * acceptIfValid validates and saves them. loading_ stops programmatic filling from counting as a
 * change, and changed_ enables OK and decides whether closing without OK asks a question.
 * Enabling, captions, validation and defaults are decided by app:: functions; this file wires
 * widgets to them. Tab indexes are cast to app::ConfigPage, so the addTab order must follow that
 * enum.
 */
#include "ui/FrmConfig.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/Folders.h"
#include "platform/IniStorage.h"
#include "platform/UserInteraction.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

namespace {

// Shown on the database page only outside personal mode.
constexpr const char* kDatabaseHelp =
    "Строка подключения к серверу БД задается в одном из видов:\n"
    "Адрес_сервера_БД:Абсолютный_путь_к_файлу_на_сервере\nИмя_сервера:путь\nАдрес_сервера\\порт:путь\n"
    "Адрес_сервера:Алиас_БД";

// Typing in the port field follows the spin edit's rule: digits and Backspace only.
class PortKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Watches the spin box's inner line edit. Backspace becomes '\b' and a single printable ASCII
    // character passes as itself. The current text and the count of selected characters go to
    // app::AcceptPortKey, and returning true swallows the key when that rule refuses it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Events that are not key presses, or that reach a non-line-edit object, pass through
        // untouched.
        if (edit == nullptr || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        char typed = 0;
        if (key->key() == Qt::Key_Backspace) {
            typed = '\b';
        } else if (key->text().size() == 1 && key->text()[0].unicode() < 128 && key->text()[0].isPrint()) {
            typed = static_cast<char>(key->text()[0].unicode());
        } else {
            // Arrows, Delete, non-ASCII text and similar keys are not judged here.
            return false;  // navigation and editing keys stay the field's business
        }
        return !app::AcceptPortKey(str(edit->text()), static_cast<int>(edit->selectedText().size()), typed);
    }
};

QCheckBox* checkBox(const char* caption, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Puts the edit and a folder button in one margin-less row; the button comes back through the
// reference so the caller can connect its click.
QWidget* withBrowse(QLineEdit* edit, QToolButton*& button, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    button = new QToolButton(row);
    button->setIcon(QIcon(QStringLiteral(":/icons/folder.png")));
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

}  // namespace

TfrmConfig::TfrmConfig(platform::IUserInteraction& ui, bool personalMode, TestDatabase testDatabase, QWidget* parent)
    : QDialog(parent), ui_(ui), personalMode_(personalMode), testDatabase_(std::move(testDatabase))
{
    setObjectName(QStringLiteral("TfrmConfig"));
    setWindowTitle(QStringLiteral("Настройки"));
    pages_ = new QTabWidget(this);
    pages_->addTab(buildReceivingCenterPage(), QStringLiteral("Принимающий центр"));
    pages_->addTab(buildProxyPage(), QStringLiteral("Прокси"));
    pages_->addTab(buildDatabasePage(), QStringLiteral("БД"));
    pages_->addTab(buildSecurityPage(), QStringLiteral("Безопасность"));
    pages_->addTab(buildCryptoPage(), QStringLiteral("ЭЦП"));
    pages_->addTab(buildPrintingPage(), QStringLiteral("Печать"));
    pages_->addTab(buildInterfacePage(), QStringLiteral("Интерфейс"));
    // The Security page is still built, so load() and values() handle its checkbox, but its tab is
    // hidden.
    pages_->setTabVisible(static_cast<int>(app::ConfigPage::Security), false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    buildButtons();

    // loaded_ keeps the values as opened, separate from later edits.
    loaded_ = app::LoadConfigValues(platform::TIniStorage(&ui_));
    load(loaded_);
    // Signals are connected only after the first load, so filling the controls at startup cannot
    // mark the dialog changed.
    connectChanges();
    pages_->setCurrentIndex(0);
    connect(pages_, &QTabWidget::currentChanged, this,
            [this] { defaults_->setVisible(app::IsDefaultButtonVisible(currentPage())); });
}

void TfrmConfig::setTestCentre(TestCentre testCentre)
{
    // Enabling is re-run because the centre test button is enabled only while a test function is
    // set.
    testCentreFn_ = std::move(testCentre);
    updateEnabling();
}

QWidget* TfrmConfig::buildReceivingCenterPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    host_ = lineEdit("host", page);
    port_ = new QSpinBox(page);
    port_->setObjectName(QStringLiteral("port"));
    port_->setRange(0, app::kMaximumPort);
    // findChild reaches the spin box's internal line edit; the filter is parented to port_ and is
    // destroyed with it.
    port_->findChild<QLineEdit*>()->installEventFilter(new PortKeyFilter(port_));
    testCentre_ = new QPushButton(QStringLiteral("Проверка соединения"), page);
    testCentre_->setObjectName(QStringLiteral("testCentre"));
    connect(testCentre_, &QPushButton::clicked, this, [this] {
        // The test gets the current control contents, saved or not.
        if (testCentreFn_) testCentreFn_(values());
    });
    loadOnStart_ = checkBox("Связываться с принимающим центром", "loadOnStart", page);
    loadCrl_ = checkBox("Загружать СОС и СОК", "loadCrlOnStart", page);
    loadNewForms_ = checkBox("Загружать новые макеты", "loadNewFormOnStart", page);
    loadUpdatedForms_ = checkBox("Обновлять имеющиеся макеты", "loadUpdateFormOnStart", page);
    form->addRow(QStringLiteral("Адрес"), host_);
    form->addRow(QStringLiteral("Порт"), port_);
    form->addRow(QString(), testCentre_);
    form->addRow(loadOnStart_);
    // These sub-options are indented under loadOnStart and are enabled or disabled by
    // updateEnabling.
    for (auto* option : {loadCrl_, loadNewForms_, loadUpdatedForms_}) {
        option->setContentsMargins(20, 0, 0, 0);
        form->addRow(option);
    }
    return page;
}

QWidget* TfrmConfig::buildProxyPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    proxyLogin_ = lineEdit("proxyLogin", page);
    proxyPassword_ = lineEdit("proxyPassword", page);
    proxyPassword_->setEchoMode(QLineEdit::Password);
    auto* note =
        new QLabel(QStringLiteral("Адрес прокси-сервера берется из системных настроек сети. Если прокси-сервер "
                                  "в них не указан, логин и пароль не используются."),
                   page);
    note->setWordWrap(true);
    form->addRow(QStringLiteral("Логин"), proxyLogin_);
    form->addRow(QStringLiteral("Пароль"), proxyPassword_);
    form->addRow(note);
    return page;
}

QWidget* TfrmConfig::buildDatabasePage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    dbName_ = lineEdit("dbName", page);
    QToolButton* browse = nullptr;
    form->addRow(QStringLiteral("Файл базы данных"), withBrowse(dbName_, browse, page));
    testDatabaseButton_ = new QPushButton(QStringLiteral("Проверка соединения"), page);
    testDatabaseButton_->setObjectName(QStringLiteral("testDatabase"));
    connectionHelp_ = new QLabel(QString::fromUtf8(kDatabaseHelp), page);
    form->addRow(QString(), testDatabaseButton_);
    form->addRow(connectionHelp_);
    // Personal mode hides the database test and the connection help.
    testDatabaseButton_->setVisible(!personalMode_);
    connectionHelp_->setVisible(!personalMode_);
    connect(browse, &QToolButton::clicked, this, [this] {
        const std::string current = str(dbName_->text());
        // When the current path exists the dialog opens in its folder with its name. Example: an
        // existing "/data/x.fdb" opens "/data" with "x.fdb"; otherwise the application folder and
        // "Ovidat.fdb" are used.
        const bool exists = !current.empty() && std::filesystem::exists(current);
        browseFile(dbName_, "Файлы баз данных FireBird (*.fdb)|*.fdb|Все файлы (*.*)|*.*", "fdb",
                   exists ? std::filesystem::path(current).parent_path().string() : platform::GetApplicationFolder(),
                   exists ? std::filesystem::path(current).filename().string() : "Ovidat.fdb");
    });
    connect(testDatabaseButton_, &QPushButton::clicked, this, [this] {
        // show=true, so a successful test is reported too.
        if (testDatabase_) testDatabase_(str(dbName_->text()), true);
    });
    return page;
}

QWidget* TfrmConfig::buildSecurityPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    cryptoBeforeRun_ = checkBox("Авторизовывать пользователя при запуске программы", "cryptoBeforeRun", page);
    layout->addWidget(cryptoBeforeRun_);
    layout->addStretch();
    return page;
}

QWidget* TfrmConfig::buildCryptoPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    cryptoDll_ = lineEdit("cryptoDll", page);
    QToolButton* browse = nullptr;
    form->addRow(QStringLiteral("Библиотека криптопровайдера"), withBrowse(cryptoDll_, browse, page));
    forceAttrCert_ = checkBox("Принудительный выбор атрибутного сертификата", "forceAttrCert", page);
    form->addRow(forceAttrCert_);
    connect(browse, &QToolButton::clicked, this, [this] {
        browseFile(cryptoDll_, "Библиотеки (*.so)|*.so|Все файлы (*.*)|*.*", "so", "", str(cryptoDll_->text()));
    });
    return page;
}

QWidget* TfrmConfig::buildPrintingPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    internalPreview_ = new QRadioButton(page);
    internalPreview_->setObjectName(QStringLiteral("internalPreview"));
    externalPreview_ = new QRadioButton(page);
    externalPreview_->setObjectName(QStringLiteral("externalPreview"));
    externalPath_ = lineEdit("externalPath", page);
    QToolButton* browse = nullptr;
    form->addRow(internalPreview_);
    form->addRow(externalPreview_);
    form->addRow(QStringLiteral("Внешний модуль"), withBrowse(externalPath_, browse, page));
    connect(browse, &QToolButton::clicked, this, [this] {
        browseFile(externalPath_, "Файлы приложений (*.exe)|*.exe|Все файлы (*.*)|*.*", "exe", "",
                   str(externalPath_->text()));
    });
    return page;
}

QWidget* TfrmConfig::buildInterfacePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    captions_ = checkBox("Отображать подписи к кнопкам", "captions", page);
    askExit_ = checkBox("Запрашивать подтверждение при выходе", "askExit", page);
    periodWarning_ = checkBox("Предупреждать о выбранном периоде", "periodWarning", page);
    auto* reset = new QPushButton(QStringLiteral("Сбросить настройки визуальных компонент"), page);
    reset->setObjectName(QStringLiteral("resetVisual"));
    for (QWidget* widget : std::initializer_list<QWidget*>{captions_, askExit_, periodWarning_, reset}) {
        layout->addWidget(widget);
    }
    layout->addStretch();
    // The reset runs at once, without waiting for OK, and does not mark the dialog changed.
    connect(reset, &QPushButton::clicked, this, [this] { app::ResetVisualSettings(ui_); });
    return page;
}

void TfrmConfig::buildButtons()
{
    defaults_ = new QPushButton(QStringLiteral("По умолчанию"), this);
    ok_ = new QPushButton(QStringLiteral("Ок"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    ok_->setDefault(true);
    // OK stays disabled until markChanged runs after a real change.
    ok_->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(defaults_);
    row->addStretch();
    row->addWidget(ok_);
    row->addWidget(cancel);
    // layout() is the QVBoxLayout the constructor created, so this must run after that layout
    // exists.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(defaults_, &QPushButton::clicked, this, &TfrmConfig::applyDefaults);
    connect(ok_, &QPushButton::clicked, this, &TfrmConfig::acceptIfValid);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmConfig::load(const app::ConfigValues& values)
{
    // Setters below fire toggled and valueChanged; loading_ keeps those from setting changed_.
    loading_ = true;
    held_ = values;
    host_->setText(qs(values.host));
    port_->setValue(values.port);
    loadOnStart_->setChecked(values.loadOnStart);
    loadCrl_->setChecked(values.loadCrlOnStart);
    loadNewForms_->setChecked(values.loadNewFormOnStart);
    loadUpdatedForms_->setChecked(values.loadUpdateFormOnStart);
    proxyLogin_->setText(qs(values.proxyLogin));
    proxyPassword_->setText(qs(values.proxyPassword));
    dbName_->setText(qs(values.dbName));
    cryptoBeforeRun_->setChecked(values.initializedCryptoApiBeforeRun);
    cryptoDll_->setText(qs(values.cryptoDll));
    forceAttrCert_->setChecked(values.forceSelectAttributeCertificate);
    // Both radio buttons are set explicitly, so the group's state follows the value either way.
    externalPreview_->setChecked(values.useOuterPreView);
    internalPreview_->setChecked(!values.useOuterPreView);
    externalPath_->setText(qs(values.outerPreViewExeName));
    captions_->setChecked(values.visibleCaptionButtons);
    askExit_->setChecked(values.askBeforeExitFromApp);
    periodWarning_->setChecked(values.checkPeriodIsActive);
    loading_ = false;
    // A final pass, since during loading only some setters trigger updateEnabling.
    updateEnabling();
}

app::ConfigValues TfrmConfig::values() const
{
    // Starting from held_ carries fields that have no controls through unchanged.
    app::ConfigValues values = held_;
    values.host = str(host_->text());
    values.port = port_->value();
    values.loadOnStart = loadOnStart_->isChecked();
    values.loadCrlOnStart = loadCrl_->isChecked();
    values.loadNewFormOnStart = loadNewForms_->isChecked();
    values.loadUpdateFormOnStart = loadUpdatedForms_->isChecked();
    values.proxyLogin = str(proxyLogin_->text());
    values.proxyPassword = str(proxyPassword_->text());
    values.dbName = str(dbName_->text());
    values.initializedCryptoApiBeforeRun = cryptoBeforeRun_->isChecked();
    values.cryptoDll = str(cryptoDll_->text());
    values.forceSelectAttributeCertificate = forceAttrCert_->isChecked();
    values.useOuterPreView = externalPreview_->isChecked();
    values.outerPreViewExeName = str(externalPath_->text());
    values.visibleCaptionButtons = captions_->isChecked();
    values.askBeforeExitFromApp = askExit_->isChecked();
    values.checkPeriodIsActive = periodWarning_->isChecked();
    return values;
}

void TfrmConfig::connectChanges()
{
    // textEdited fires only on typing, never on setText. findChildren also catches the spin box's
    // inner edit, so typing in the port marks a change twice.
    for (auto* edit : findChildren<QLineEdit*>()) connect(edit, &QLineEdit::textEdited, this, &TfrmConfig::markChanged);
    // textChanged also fires on programmatic text, so the test buttons follow load() and
    // browseFile too.
    for (auto* edit : {host_, dbName_}) connect(edit, &QLineEdit::textChanged, this, &TfrmConfig::updateEnabling);
    connect(port_, &QSpinBox::valueChanged, this, &TfrmConfig::markChanged);
    for (auto* box : findChildren<QCheckBox*>()) connect(box, &QCheckBox::toggled, this, &TfrmConfig::markChanged);
    connect(externalPreview_, &QRadioButton::toggled, this, &TfrmConfig::markChanged);
}

void TfrmConfig::markChanged()
{
    // Enabling is refreshed even while loading; only a user change sets changed_ and enables OK,
    // and changed_ is never cleared.
    updateEnabling();
    if (loading_) return;
    changed_ = true;
    ok_->setEnabled(true);
}

void TfrmConfig::updateEnabling()
{
    const bool startOptions = app::AreStartOptionsEnabled(loadOnStart_->isChecked());
    for (auto* option : {loadCrl_, loadNewForms_, loadUpdatedForms_}) option->setEnabled(startOptions);
    testDatabaseButton_->setEnabled(app::IsDatabaseTestEnabled(str(dbName_->text())));
    testCentre_->setEnabled(testCentreFn_ &&
                            app::IsReceivingCenterTestEnabled(str(host_->text()), str(port_->text())));
    const bool external = externalPreview_->isChecked();
    // Each radio caption depends on which option is currently selected.
    internalPreview_->setText(qs(app::PrintingOptionCaption(false, !external)));
    externalPreview_->setText(qs(app::PrintingOptionCaption(true, external)));
}

app::ConfigPage TfrmConfig::currentPage() const
{
    return static_cast<app::ConfigPage>(pages_->currentIndex());
}

void TfrmConfig::applyDefaults()
{
    // Defaults are applied only to the current page, on top of the present control values.
    app::ConfigValues current = values();
    app::ApplyPageDefaults(current, currentPage(), platform::TIniStorage(&ui_));
    load(current);
    // Called explicitly because load() suppresses change marking.
    markChanged();
}

void TfrmConfig::browseFile(QLineEdit* edit, const std::string& filter, const std::string& extension,
                            const std::string& folder, const std::string& fileName)
{
    platform::FileDialogRequest request;
    request.title = "Выбор файла";
    request.filter = filter;
    request.defaultExtension = extension;
    request.initialFolder = folder;
    request.initialFileName = fileName;
    // Only a chosen file changes the text and marks the dialog changed; cancelling leaves both as
    // they were.
    if (const auto chosen = ui_.chooseOpenFile(request)) {
        edit->setText(qs(*chosen));
        markChanged();
    }
}

void TfrmConfig::acceptIfValid()
{
    const app::ConfigValues current = values();
    const bool valid = app::ValidateConfig(
        current, ui_, [this](const std::string& dbName) { return !testDatabase_ || testDatabase_(dbName, false); });
    if (!valid) return;
    try {
        platform::TIniStorage storage(&ui_);
        app::SaveConfigValues(current, storage);
    } catch (const std::exception& error) {
        platform::showError(ui_, error.what());
        return;
    }
    // The flag lets any later done() call pass straight through without asking about changes.
    closingWithOk_ = true;
    QDialog::done(QDialog::Accepted);
}

// Every way of closing but "Ок" passes here: unsaved changes are asked about.
void TfrmConfig::done(int result)
{
    // Accepted results close at once; Esc, Cancel and the window's close button go to the question
    // below.
    if (closingWithOk_ || result == QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    switch (app::DecideCloseWithoutOk(changed_, ui_)) {
        case app::CloseDecision::KeepOpen:
            return;
        case app::CloseDecision::Save:
            // The dialog closes only if validation and saving succeed; otherwise it stays open.
            acceptIfValid();
            return;
        case app::CloseDecision::Discard:
            QDialog::done(QDialog::Rejected);
            return;
    }
}

}  // namespace ovidat::ui
