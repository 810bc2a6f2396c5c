/*
 * Shows the caption and value lines that crypto::SignatureInfoLines prepares as a form of bold,
 * selectable, word-wrapped values with an OK button. value() finds a shown value again by its
 * caption, and SignatureDialog shows the dialog modally over the owner window.
 */
#include "ui/DlgSignatureInfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovidat::ui {

TdlgSignatureInfo::TdlgSignatureInfo(const crypto::SignatureInfo& info, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgSignatureInfo"));
    setWindowTitle(QString::fromUtf8(crypto::kSignatureDialogTitle));
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    // One form row per line, in the order SignatureInfoLines gives them.
    for (const auto& [caption, text] : crypto::SignatureInfoLines(info)) {
        auto* value = new QLabel(QString::fromStdString(text), this);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(360);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        // The label gets a colon appended; value() appends the same colon when it compares.
        form_->addRow(QString::fromStdString(caption) + QStringLiteral(":"), value);
    }
    layout->addLayout(form_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString TdlgSignatureInfo::value(const QString& caption) const
{
    for (int row = 0; row < form_->rowCount(); ++row) {
        // Rows are matched on the label text with the colon; the first match wins, and rows whose
        // widgets are not labels are passed over.
        auto* label = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::LabelRole)->widget());
        auto* value = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::FieldRole)->widget());
        if (label != nullptr && value != nullptr && label->text() == caption + QStringLiteral(":"))
            return value->text();
    }
    return {};
}

void SignatureDialog::showSignature(crypto::OwnerWindow owner, const crypto::SignatureInfo& info)
{
    // The owner window handle is cast to a QWidget to become the dialog's parent.
    TdlgSignatureInfo dialog(info, static_cast<QWidget*>(owner));
    dialog.exec();
}

}  // namespace ovidat::ui
