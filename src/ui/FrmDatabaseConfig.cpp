/*
 * Asks for the database to open: a file name or connection string, plus a password row that is
 * shown only when db::IsEmbeddedConnection says the typed name is not for the embedded engine.
 * DatabaseConfigDialog::Execute builds a new TfrmDatabaseConfig on each call, fills it with
 * prepare, runs it modally, and on acceptance copies the trimmed name and the raw password into
 * its own fields for the database service to read. Every edit of the name re-runs showMode, so the
 * captions and the password row follow the text. The browse button goes through
 * platform::IUserInteraction rather than a Qt file dialog.
 */
#include "ui/FrmDatabaseConfig.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ConnectionDialogRules.h"
#include "platform/UserInteraction.h"
#include "db/EmbeddedMode.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

TfrmDatabaseConfig::TfrmDatabaseConfig(platform::IUserInteraction& ui, bool engineInstalled, QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      engineInstalled_(engineInstalled),
      databaseCaption_(new QLabel(this)),
      database_(new QLineEdit(this)),
      passwordCaption_(new QLabel(QStringLiteral("Пароль"), this)),
      password_(new QLineEdit(this)),
      information_(new QPlainTextEdit(this)),
      connect_(new QPushButton(QStringLiteral("Соединиться"), this))
{
    setObjectName(QStringLiteral("TfrmDatabaseConfig"));
    setWindowTitle(qs(app::kConnectionDialogCaption));
    auto* browse = new QToolButton(this);
    browse->setIcon(QIcon(QStringLiteral(":/icons/folder.png")));
    browse->setToolTip(QStringLiteral("Выбрать файл базы данных"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setToolTip(qs(app::kConnectionPasswordHint));
    password_->setPlaceholderText(qs(app::kConnectionPasswordHint));
    information_->setReadOnly(true);
    information_->setMinimumSize(520, 140);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(connect_, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // As the default button, Enter in either field accepts the dialog.
    connect_->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(information_, 0, 0, 1, 3);
    layout->addWidget(databaseCaption_, 1, 0);
    layout->addWidget(database_, 1, 1);
    layout->addWidget(browse, 1, 2);
    layout->addWidget(passwordCaption_, 2, 0);
    layout->addWidget(password_, 2, 1, 1, 2);
    layout->addWidget(buttons, 3, 0, 1, 3);

    connect(browse, &QToolButton::clicked, this, &TfrmDatabaseConfig::browse);
    connect(database_, &QLineEdit::textChanged, this, &TfrmDatabaseConfig::showMode);
    // Sets the captions and the password row for the empty field before any text arrives; later
    // edits reach showMode through textChanged.
    showMode();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmDatabaseConfig::prepare(const std::string& defaultPath, const std::string& errorMessage)
{
    // The text must be set before the information is built, because embedded() below reads this
    // field to choose the wording.
    database_->setText(qs(defaultPath));
    password_->clear();
    // CR LF pairs become LF before display, so information() returns the LF form.
    information_->setPlainText(
        qs(app::ConnectionDialogInformation(errorMessage, embedded())).replace(QStringLiteral("\r\n"), "\n"));
}

bool TfrmDatabaseConfig::embedded() const
{
    // Surrounding spaces are trimmed, so they never change the mode, and engineInstalled_ also
    // feeds the decision.
    return db::IsEmbeddedConnection(str(database_->text().trimmed()), engineInstalled_);
}

// A file of the embedded engine needs no password; a server connection does.
void TfrmDatabaseConfig::showMode()
{
    const bool local = embedded();
    databaseCaption_->setText(qs(local ? app::kEmbeddedFieldCaption : app::kConnectionFieldCaption));
    // Hiding the row does not clear the password; Execute reads its text whether or not it is
    // visible.
    passwordCaption_->setVisible(!local);
    password_->setVisible(!local);
}

QString TfrmDatabaseConfig::information() const
{
    return information_->toPlainText();
}

void TfrmDatabaseConfig::browse()
{
    platform::FileDialogRequest request;
    request.title = app::kConnectionDialogCaption;
    request.filter = "Файлы баз данных FireBird (*.fdb)|*.fdb|Все файлы (*.*)|*.*";
    request.defaultExtension = "fdb";
    // The current text is passed untrimmed as the starting name for the file dialog.
    request.initialFileName = str(database_->text());
    // If nothing is chosen, the field keeps its text.
    if (const auto chosen = ui_.chooseOpenFile(request)) {
        // The chosen path goes through ForceDatabaseExtension, and setText then triggers showMode
        // for the new name.
        database_->setText(qs(app::ForceDatabaseExtension(*chosen)));
    }
}

bool DatabaseConfigDialog::Execute(const std::string& defaultPath, const std::string& errorMessage)
{
    TfrmDatabaseConfig dialog(ui_, engineInstalled_);
    dialog.prepare(defaultPath, errorMessage);
    // On cancel the result is false and databaseName_ and password_ keep their earlier values.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The name is stored trimmed, the same form embedded() judged; the password is kept exactly as
    // typed.
    databaseName_ = str(dialog.databaseEdit()->text().trimmed());
    password_ = str(dialog.passwordEdit()->text());
    return true;
}

}  // namespace ovidat::ui
