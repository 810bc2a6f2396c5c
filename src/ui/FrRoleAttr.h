#pragma once

#include <QWidget>

#include "access/AccessDialogs.h"
#include "ui/FrmCommon.h"

class QLineEdit;

namespace ovidat::ui {

// "Атрибуты роли": the role's name ("Роль*") and description.
class TFrRoleAttr : public QWidget, public IHostedFrame {
    Q_OBJECT
public:
    explicit TFrRoleAttr(QWidget* parent = nullptr);

    void setRecord(const access::RoleRecord& record);
    access::RoleRecord record() const;
    bool IsOkEnabled() const override;

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* descriptionEdit() const { return description_; }

private:
    access::RoleRecord record_;
    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
};

// The role dialog of the role store: the frame in the host window "frmRoleAttr".
class RoleAttrDialog : public access::IRoleAttrDialog {
public:
    explicit RoleAttrDialog(QWidget* owner) : owner_(owner) {}
    bool Execute(access::RoleRecord& record) override;

private:
    QWidget* owner_;
};

}  // namespace ovidat::ui
