#pragma once

#include <QDialog>
#include <optional>

#include "crypto/CryptoService.h"

class QComboBox;
class QPushButton;

namespace ovidat::ui {

// "Выбор атрибутного сертификата": one line per attribute certificate (registration
// code, organisation, position), keyed by its serial number. "Выбрать" keeps only the
// chosen certificate in the list; "Не использовать" (when allowed) declines them all;
// "Отмена" and Esc cancel.
class TAttrCertSelector : public QDialog {
    Q_OBJECT
public:
    TAttrCertSelector(crypto::TAttrCertList& list, bool allowToNotSelect, QWidget* parent = nullptr);

    std::optional<crypto::SelectedAttributeCertificate> choice() const { return result_; }
    QComboBox* certificates() const { return certificates_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* notUseButton() const { return notUse_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void chooseCurrent();

    crypto::TAttrCertList& list_;
    QComboBox* certificates_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* notUse_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<crypto::SelectedAttributeCertificate> result_;
};

// The chooser the crypto session asks: shows TAttrCertSelector modally.
class AttrCertChooser : public crypto::IAttributeCertificateChooser {
public:
    std::optional<crypto::SelectedAttributeCertificate> choose(crypto::TAttrCertList& list,
                                                               bool allowToNotSelect) override;
};

}  // namespace ovidat::ui
