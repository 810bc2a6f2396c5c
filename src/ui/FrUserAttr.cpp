/*
 * User attribute editor: TFrUserAttr lays out the user's fields in a form hosted by TfrmCommon,
 * and UserAttrDialog loads a UserRecord into it, runs it modally and, on acceptance, hands back
 * the edited record and the password result. The password field is never filled from the record;
 * only keystrokes in it reach the PasswordEntry behind password(). OK follows IsOkEnabled,
 * re-checked on each login change.
 */
#include "ui/FrUserAttr.h"

#include <QFormLayout>
#include <QLineEdit>

#include "access/UserStore.h"
#include "ui/FieldNavigator.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

namespace {

constexpr int kLoginLength = 15;
constexpr int kTextLength = 250;
constexpr int kNoteLength = 4000;

// Creates a length-limited line edit and adds it as one labelled form row; the label is read as
// UTF-8.
QLineEdit* addField(QFormLayout& form, const char* label, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    form.addRow(QString::fromUtf8(label), edit);
    return edit;
}

}  // namespace

TFrUserAttr::TFrUserAttr(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrUserAttr"));
    auto* form = new QFormLayout(this);
    login_ = addField(*form, "Логин*", kLoginLength, this);
    passwordEdit_ = addField(*form, "Пароль", access::kMaxPasswordLength, this);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    name_ = addField(*form, "Пользователь", kTextLength, this);
    department_ = addField(*form, "Отдел", kTextLength, this);
    note_ = addField(*form, "Описание", kNoteLength, this);
    phone_ = addField(*form, "Телефон", kTextLength, this);
    email_ = addField(*form, "Эл. адрес", kTextLength, this);
    setMinimumWidth(380);
    new FieldNavigator({login_, passwordEdit_, name_, department_, note_, phone_, email_}, this);
    connect(login_, &QLineEdit::textChanged, this, &TFrUserAttr::fieldsChanged);
    // textEdited fires only on user input, not on setText or clear, so programmatic resets never
    // register as a password edit.
    connect(passwordEdit_, &QLineEdit::textEdited, this, [this](const QString& text) { password_.edit(str(text)); });
}

void TFrUserAttr::setRecord(const access::UserRecord& record)
{
    // Stored whole so record() keeps the fields that have no editor here.
    record_ = record;
    login_->setText(qs(record.LOGIN));
    name_->setText(qs(record.NAME));
    department_->setText(qs(record.DEPARTMENT));
    note_->setText(qs(record.NOTE));
    phone_->setText(qs(record.PHONE));
    email_->setText(qs(record.EMAIL));
    passwordEdit_->clear();
    // Reset after the field is cleared so a reused frame starts with no pending password edit.
    password_ = access::PasswordEntry();
    // Refreshes the host's OK state once all fields hold the new record; the dialog relies on this
    // instead of its own updateOkEnabled call.
    fieldsChanged();
}

access::UserRecord TFrUserAttr::record() const
{
    access::UserRecord record = record_;
    record.LOGIN = str(login_->text());
    record.NAME = str(name_->text());
    record.DEPARTMENT = str(department_->text());
    record.NOTE = str(note_->text());
    record.PHONE = str(phone_->text());
    record.EMAIL = str(email_->text());
    return record;
}

bool TFrUserAttr::IsOkEnabled() const
{
    return access::UserAttrOkEnabled(record());
}

void TFrUserAttr::fieldsChanged()
{
    if (auto* host = qobject_cast<TfrmCommon*>(parentWidget())) host->updateOkEnabled();
}

bool UserAttrDialog::Execute(access::UserRecord& record, std::optional<std::string>& password)
{
    TfrmCommon::Options options;
    options.sizeable = false;
    options.ACaption = qs(access::kCaptionUserAttr);
    options.ANameForm = QString::fromLatin1(access::kNameUserAttr);
    TfrmCommon host(owner_, options, [](QWidget* parent) { return new TFrUserAttr(parent); });
    host.setOkButtonIsDefault(false);
    auto* frame = static_cast<TFrUserAttr*>(host.frame());
    frame->setRecord(record);
    frame->loginEdit()->setFocus();
    // On cancel neither the record nor the password is changed.
    if (host.exec() != QDialog::Accepted) return false;
    record = frame->record();
    password = frame->password();
    return true;
}

}  // namespace ovidat::ui
