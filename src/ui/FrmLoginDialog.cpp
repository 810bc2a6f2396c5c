/*
 * Builds the login dialog's fields, buttons and two hidden status labels, and wires them together.
 * OK passes the login and the password to the OnLogin callback and accepts the dialog on success.
 * On failure the failure label appears and stays until either field is edited. An event filter on
 * both fields shows the Caps Lock hint, and the destructor wipes the typed password.
 */
#include "ui/FrmLoginDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/QtUserInteraction.h"
#include "ui/SecretText.h"

namespace ovidat::ui {

TfrmLoginDialog::TfrmLoginDialog(app::TLoginEvent onLogin, QWidget* parent)
    : QDialog(parent),
      onLogin_(std::move(onLogin)),
      userName_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      ok_(new QPushButton(QStringLiteral("ОК"), this)),
      cancel_(new QPushButton(QStringLiteral("Отмена"), this)),
      status_(new QLabel(qs(app::kLoginFailedText), this)),
      capsLock_(new QLabel(QStringLiteral("Caps Lock"), this))
{
    setObjectName(QStringLiteral("TfrmLoginDialog"));
    setWindowTitle(qs(platform::kApplicationTitle));
    auto* header = new QLabel(qs(app::kLoginDialogHeader), this);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    header->setFont(headerFont);

    // Both fields are limited to kLoginFieldMaxLength characters.
    userName_->setMaxLength(app::kLoginFieldMaxLength);
    password_->setMaxLength(app::kLoginFieldMaxLength);
    password_->setEchoMode(QLineEdit::Password);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Логин"), userName_);
    fields->addRow(QStringLiteral("Пароль"), password_);

    // As the default button, OK is pressed by Enter in either field.
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    status_->setStyleSheet(QStringLiteral("color: #B00000;"));
    status_->setVisible(false);
    capsLock_->setVisible(false);
    auto* statusLine = new QHBoxLayout;
    statusLine->addWidget(status_, 1);
    statusLine->addWidget(capsLock_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addLayout(statusLine);
    // SetFixedSize keeps the window at its layout's size, so it grows when the hidden labels
    // appear.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, &TfrmLoginDialog::tryLogin);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Any edit of either field hides a failure shown earlier.
    connect(userName_, &QLineEdit::textChanged, this, &TfrmLoginDialog::hideFailure);
    connect(password_, &QLineEdit::textChanged, this, &TfrmLoginDialog::hideFailure);
    userName_->installEventFilter(this);
    password_->installEventFilter(this);
}

QString TfrmLoginDialog::UserName() const
{
    return userName_->text();
}

void TfrmLoginDialog::setUserName(const QString& value)
{
    userName_->setText(value);
}

TfrmLoginDialog::~TfrmLoginDialog()
{
    // wipeText clears the password field before the widgets are destroyed.
    wipeText(*password_);
}

QString TfrmLoginDialog::Password() const
{
    return password_->text();
}

void TfrmLoginDialog::setPassword(const QString& value)
{
    password_->setText(value);
}

bool TfrmLoginDialog::isFailureShown() const
{
    // isHidden reports the label's own state even while the dialog is not shown, when isVisible
    // would be false.
    return !status_->isHidden();
}

bool TfrmLoginDialog::isCapsLockShown() const
{
    return !capsLock_->isHidden();
}

void TfrmLoginDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the password, since the login may already be filled in.
    password_->setFocus();
}

// The window system tells no Caps Lock state: a letter typed in capitals without
// Shift (or in small letters with it) shows that Caps Lock is on.
bool TfrmLoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only a single letter that has a case counts; any other key leaves the hint as it was.
        if (text.size() == 1 && text[0].isLetter() && text[0].isUpper() != text[0].isLower()) {
            const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
            // Examples: 'A' without Shift or 'a' with Shift shows the hint; 'A' with Shift hides
            // it.
            capsLock_->setVisible(text[0].isUpper() != shift);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLoginDialog::tryLogin()
{
    // With no callback set, the login fails and the failure text is shown.
    if (onLogin_ && onLogin_(str(UserName()), secretText(*password_))) {
        accept();
        return;
    }
    status_->setVisible(true);
}

void TfrmLoginDialog::hideFailure()
{
    status_->setVisible(false);
}

}  // namespace ovidat::ui
