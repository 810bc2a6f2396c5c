#pragma once

#include <QDialog>

#include "crypto/CryptTypes.h"

class QLineEdit;
class QPushButton;

namespace ovidat::ui {

// "Личный ключ": the personal key file (PKCS#12) and its password, asked when the crypto
// session logs in with the personal key.
class TdlgPersonalKey : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPersonalKey(const QString& keyFile, QWidget* parent = nullptr);

    QString keyFile() const;
    QString password() const;
    QLineEdit* keyFileEdit() const { return keyFile_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* okButton() const { return ok_; }

private:
    void updateOk();

    QLineEdit* keyFile_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The key prompt of the desktop application; remembers the last key file of the process.
class PersonalKeyPrompt : public crypto::IKeyPrompt {
public:
    bool askKey(std::string& keyFile, std::string& password) override;

private:
    QString lastKeyFile_;
};

}  // namespace ovidat::ui
