/*
 * Asks for the personal key file and its password. The dialog enables OK only while the trimmed
 * path is non-empty and lets the user pick the file through a file dialog. It focuses the password
 * when a file is already known. PersonalKeyPrompt runs the dialog modally and remembers the
 * accepted file for the next prompt of the process. It hands both values to the caller and wipes
 * the password field whether the dialog was accepted or not.
 */
#include "ui/DlgPersonalKey.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/QtUserInteraction.h"
#include "ui/SecretText.h"

namespace ovidat::ui {

TdlgPersonalKey::TdlgPersonalKey(const QString& keyFile, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Личный ключ"));
    auto* form = new QFormLayout(this);
    keyFile_ = new QLineEdit(keyFile, this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(keyFile_);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Файл личного ключа"), fileRow);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Typed or browsed paths both change the text, so OK follows every change of the path.
    connect(keyFile_, &QLineEdit::textChanged, this, &TdlgPersonalKey::updateOk);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Файл личного ключа"), keyFile_->text(),
                                                          QStringLiteral("Личный ключ (*.p12 *.pfx);;Все файлы (*)"));
        // A cancelled file dialog returns an empty name, which leaves the path as it was.
        if (!file.isEmpty()) keyFile_->setText(file);
    });
    // Sets OK for the path passed in before any edit happens.
    updateOk();
    if (!keyFile.isEmpty()) password_->setFocus();
}

QString TdlgPersonalKey::keyFile() const
{
    // Trimmed, so a path of spaces only counts as empty and keeps OK disabled.
    return keyFile_->text().trimmed();
}

QString TdlgPersonalKey::password() const
{
    return password_->text();
}

void TdlgPersonalKey::updateOk()
{
    ok_->setEnabled(!keyFile().isEmpty());
}

bool PersonalKeyPrompt::askKey(std::string& keyFile, std::string& password)
{
    TdlgPersonalKey dialog(lastKeyFile_);
    if (dialog.exec() != QDialog::Accepted) {
        // The password field is wiped on cancel as well.
        wipeText(*dialog.passwordEdit());
        return false;
    }
    lastKeyFile_ = dialog.keyFile();
    keyFile = str(dialog.keyFile());
    // The password is read through secretText and the field is wiped right after.
    password = secretText(*dialog.passwordEdit()).str();
    wipeText(*dialog.passwordEdit());
    return true;
}

}  // namespace ovidat::ui
