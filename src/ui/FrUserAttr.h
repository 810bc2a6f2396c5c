#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "access/AccessDialogs.h"
#include "access/AccessWindowRules.h"
#include "ui/FrmCommon.h"

class QLineEdit;

namespace ovidat::ui {

// "Атрибуты пользователя": the fields of a user. The password field always
// opens empty; only an edit of it changes the stored password.
class TFrUserAttr : public QWidget, public IHostedFrame {
    Q_OBJECT
public:
    explicit TFrUserAttr(QWidget* parent = nullptr);

    void setRecord(const access::UserRecord& record);
    access::UserRecord record() const;
    std::optional<std::string> password() const { return password_.result(); }

    bool IsOkEnabled() const override;

    QLineEdit* loginEdit() const { return login_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QLineEdit* nameEdit() const { return name_; }

private:
    void fieldsChanged();

    access::UserRecord record_;
    access::PasswordEntry password_;
    QLineEdit* login_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* department_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* email_ = nullptr;
};

// The user dialog of the user store: the frame in the host window "frmUserAttr".
class UserAttrDialog : public access::IUserAttrDialog {
public:
    explicit UserAttrDialog(QWidget* owner) : owner_(owner) {}
    bool Execute(access::UserRecord& record, std::optional<std::string>& password) override;

private:
    QWidget* owner_;
};

}  // namespace ovidat::ui
