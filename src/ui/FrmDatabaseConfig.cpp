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
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

TfrmDatabaseConfig::TfrmDatabaseConfig(platform::IUserInteraction& ui, bool embedded, QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      embedded_(embedded),
      databaseCaption_(new QLabel(this)),
      database_(new QLineEdit(this)),
      passwordCaption_(new QLabel(QStringLiteral("Пароль"), this)),
      password_(new QLineEdit(this)),
      information_(new QPlainTextEdit(this)),
      connect_(new QPushButton(QStringLiteral("Соединиться"), this))
{
    setObjectName(QStringLiteral("TfrmDatabaseConfig"));
    setWindowTitle(qs(app::kConnectionDialogCaption));
    databaseCaption_->setText(qs(embedded ? app::kEmbeddedFieldCaption : app::kConnectionFieldCaption));
    auto* browse = new QToolButton(this);
    browse->setIcon(QIcon(QStringLiteral(":/icons/folder.png")));
    browse->setToolTip(QStringLiteral("Выбрать файл базы данных"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setToolTip(qs(app::kConnectionPasswordHint));
    password_->setPlaceholderText(qs(app::kConnectionPasswordHint));
    passwordCaption_->setVisible(!embedded);
    password_->setVisible(!embedded);
    information_->setReadOnly(true);
    information_->setMinimumSize(520, 140);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(connect_, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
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
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmDatabaseConfig::prepare(const std::string& defaultPath, const std::string& errorMessage)
{
    database_->setText(qs(defaultPath));
    password_->clear();
    information_->setPlainText(
        qs(app::ConnectionDialogInformation(errorMessage, embedded_)).replace(QStringLiteral("\r\n"), "\n"));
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
    request.initialFileName = str(database_->text());
    if (const auto chosen = ui_.chooseOpenFile(request)) {
        database_->setText(qs(app::ForceDatabaseExtension(*chosen)));
    }
}

bool DatabaseConfigDialog::Execute(const std::string& defaultPath, const std::string& errorMessage)
{
    TfrmDatabaseConfig dialog(ui_, embedded_);
    dialog.prepare(defaultPath, errorMessage);
    if (dialog.exec() != QDialog::Accepted) return false;
    databaseName_ = str(dialog.databaseEdit()->text().trimmed());
    password_ = str(dialog.passwordEdit()->text());
    return true;
}

}  // namespace ovidat::ui
