/*
 * Builds the modal dialog in which an attribute certificate is picked, and the chooser that runs
 * it. The constructor adds one combo line per list entry, with the serial number stored as item
 * data. It starts with no selection, so "Выбрать" stays disabled until the user picks a line.
 * result_ stays empty on cancel or close. It holds an unselected empty serial on "Не
 * использовать", and the KeepOnly result on "Выбрать".
 */
#include "ui/AttrCertSelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

TAttrCertSelector::TAttrCertSelector(crypto::TAttrCertList& list, bool allowToNotSelect, QWidget* parent)
    : QDialog(parent), list_(list)
{
    setWindowTitle(QStringLiteral("Выбор атрибутного сертификата"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите атрибутный сертификат для подписи отправляемого отчёта "), this));
    certificates_ = new QComboBox(this);
    certificates_->setPlaceholderText(QStringLiteral("УНП | Организация | Должность"));
    for (const auto& [serial, info] : list_) {
        const QString line = qs(info->value(crypto::kUnpRucOid)) + QStringLiteral(" | ") +
                             qs(info->value(crypto::kOrganisationOid)) + QStringLiteral(" | ") +
                             qs(info->value(crypto::kTitleOid));
        certificates_->addItem(line, qs(serial));
    }
    // No line is preselected, so the placeholder shows and the user must choose explicitly.
    certificates_->setCurrentIndex(-1);
    layout->addWidget(certificates_);
    auto* buttons = new QHBoxLayout;
    choose_ = new QPushButton(QStringLiteral("Выбрать"), this);
    notUse_ = new QPushButton(QStringLiteral("Не использовать"), this);
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    choose_->setEnabled(false);
    choose_->setDefault(true);
    notUse_->setVisible(allowToNotSelect);
    buttons->addStretch();
    buttons->addWidget(choose_);
    buttons->addWidget(notUse_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(certificates_, &QComboBox::currentIndexChanged, this,
            [this](int index) { choose_->setEnabled(index >= 0); });
    connect(choose_, &QPushButton::clicked, this, &TAttrCertSelector::chooseCurrent);
    connect(notUse_, &QPushButton::clicked, this, [this] {
        // Declining is an accepted dialog with an empty serial and false, which differs from
        // cancelling, where result_ stays empty.
        result_ = crypto::SelectedAttributeCertificate{"", false};
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TAttrCertSelector::chooseCurrent()
{
    // Guards the default button, which Enter can trigger even while no line is selected.
    if (certificates_->currentIndex() < 0) return;
    // The serial comes back from the item data and goes, with the caller's list held by reference,
    // to KeepOnly.
    result_ = crypto::TCertExtInfo::KeepOnly(list_, str(certificates_->currentData().toString()));
    accept();
}

std::optional<crypto::SelectedAttributeCertificate> AttrCertChooser::choose(crypto::TAttrCertList& list,
                                                                            bool allowToNotSelect)
{
    TAttrCertSelector dialog(list, allowToNotSelect);
    // The exec return code is not used; an empty choice means the dialog was cancelled.
    dialog.exec();
    return dialog.choice();
}

}  // namespace ovidat::ui
