/*
 * Role attribute editor: TFrRoleAttr is a name and description form hosted in a TfrmCommon, and
 * RoleAttrDialog builds that host, loads a RoleRecord into the frame, runs it modally and writes
 * the edited record back only on acceptance. The host's OK button follows IsOkEnabled,
 * re-evaluated whenever the name text changes.
 */
#include "ui/FrRoleAttr.h"

#include <QFormLayout>
#include <QLineEdit>

#include "access/AccessWindowRules.h"
#include "access/RoleStore.h"
#include "ui/FieldNavigator.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

TFrRoleAttr::TFrRoleAttr(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrRoleAttr"));
    auto* form = new QFormLayout(this);
    name_ = new QLineEdit(this);
    name_->setMaxLength(250);
    description_ = new QLineEdit(this);
    description_->setMaxLength(4000);
    form->addRow(QStringLiteral("Роль*"), name_);
    form->addRow(QStringLiteral("Описание"), description_);
    setMinimumWidth(380);
    new FieldNavigator({name_, description_}, this);
    // Only the name triggers re-evaluation; a description edit alone leaves the OK state as it
    // was. Nothing happens while the parent is not a TfrmCommon.
    connect(name_, &QLineEdit::textChanged, this, [this] {
        if (auto* host = qobject_cast<TfrmCommon*>(parentWidget())) host->updateOkEnabled();
    });
}

void TFrRoleAttr::setRecord(const access::RoleRecord& record)
{
    // Kept whole so record() returns every field of the input, not just the two edited here.
    record_ = record;
    // Description is filled before the name, so when setting the name fires textChanged, OK is
    // judged on both new values.
    description_->setText(qs(record.DESCRIPTION));
    name_->setText(qs(record.NAME));
}

access::RoleRecord TFrRoleAttr::record() const
{
    access::RoleRecord record = record_;
    record.NAME = str(name_->text());
    record.DESCRIPTION = str(description_->text());
    return record;
}

bool TFrRoleAttr::IsOkEnabled() const
{
    return access::RoleAttrOkEnabled(record());
}

bool RoleAttrDialog::Execute(access::RoleRecord& record)
{
    TfrmCommon::Options options;
    options.sizeable = false;
    options.ACaption = qs(access::kCaptionRoleAttr);
    options.ANameForm = QString::fromLatin1(access::kNameRoleAttr);
    TfrmCommon host(owner_, options, [](QWidget* parent) { return new TFrRoleAttr(parent); });
    host.setOkButtonIsDefault(false);
    auto* frame = static_cast<TFrRoleAttr*>(host.frame());
    frame->setRecord(record);
    host.updateOkEnabled();
    frame->nameEdit()->setFocus();
    // On cancel the caller's record is left untouched.
    if (host.exec() != QDialog::Accepted) return false;
    record = frame->record();
    return true;
}

}  // namespace ovidat::ui
