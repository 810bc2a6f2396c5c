#pragma once

#include <QDialog>

#include "app/IStartupHost.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovidat::ui {

// The login dialog: login and password; "ОК" asks OnLogin and stays open with the
// failure text while the credentials are refused.
class TfrmLoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoginDialog(app::TLoginEvent onLogin, QWidget* parent = nullptr);
    // The typed password is wiped with the window.
    ~TfrmLoginDialog() override;

    QString UserName() const;
    void setUserName(const QString& value);
    QString Password() const;
    void setPassword(const QString& value);

    bool isFailureShown() const;
    bool isCapsLockShown() const;
    QLineEdit* userNameEdit() const { return userName_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tryLogin();
    void hideFailure();

    app::TLoginEvent onLogin_;
    QLineEdit* userName_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QLabel* status_;
    QLabel* capsLock_;
};

}  // namespace ovidat::ui
