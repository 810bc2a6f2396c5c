#pragma once

#include <QDialog>

#include "db/DatabaseService.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::ui {

// The connection dialog: another database file or connection string, and for a
// connection to a server the password of the database user. Whether the typed name is
// opened by the embedded engine follows db::IsEmbeddedConnection as it is typed.
class TfrmDatabaseConfig : public QDialog {
    Q_OBJECT
public:
    TfrmDatabaseConfig(platform::IUserInteraction& ui, bool engineInstalled, QWidget* parent = nullptr);

    // Fills the dialog with the default path and the message.
    void prepare(const std::string& defaultPath, const std::string& errorMessage);

    QLineEdit* databaseEdit() const { return database_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* connectButton() const { return connect_; }
    QString information() const;
    // The name typed now is opened by the embedded engine.
    bool embedded() const;

private:
    void browse();
    void showMode();

    platform::IUserInteraction& ui_;
    bool engineInstalled_;
    QLabel* databaseCaption_;
    QLineEdit* database_;
    QLabel* passwordCaption_;
    QLineEdit* password_;
    QPlainTextEdit* information_;
    QPushButton* connect_;
};

// The dialog as the database service asks for it.
class DatabaseConfigDialog : public db::IDatabaseConfigDialog {
public:
    DatabaseConfigDialog(platform::IUserInteraction& ui, bool engineInstalled) : ui_(ui), engineInstalled_(engineInstalled)
    {
    }
    bool Execute(const std::string& defaultPath, const std::string& errorMessage) override;
    std::string databaseName() const override { return databaseName_; }
    std::string password() const override { return password_; }

private:
    platform::IUserInteraction& ui_;
    bool engineInstalled_;
    std::string databaseName_;
    std::string password_;
};

}  // namespace ovidat::ui
