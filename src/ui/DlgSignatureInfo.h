#pragma once

#include <QDialog>

#include "crypto/SignatureInfo.h"

class QFormLayout;

namespace ovidat::ui {

// "Сведения об ЭЦП": the lines about one signature that the core prepared
// (crypto::SignatureInfoLines), caption and value, and "ОК". It draws, nothing more.
class TdlgSignatureInfo : public QDialog {
    Q_OBJECT
public:
    TdlgSignatureInfo(const crypto::SignatureInfo& info, QWidget* parent = nullptr);

    // The value shown for a caption (empty when there is no such line).
    QString value(const QString& caption) const;

private:
    QFormLayout* form_ = nullptr;
};

// The signature dialog as the core asks for it: modal over the owner window.
class SignatureDialog : public crypto::ISignatureDialog {
public:
    void showSignature(crypto::OwnerWindow owner, const crypto::SignatureInfo& info) override;
};

}  // namespace ovidat::ui
