#pragma once

#include <QDialog>
#include <functional>

#include "app/ConfigDialogLogic.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace ovidat::ui {

// The settings dialog "Настройки": every page loads from the settings file, "Ок"
// validates, tests the database and saves; closing otherwise asks about changes.
class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    // Tests a database; with show the success is reported too.
    using TestDatabase = std::function<bool(const std::string& dbName, bool show)>;

    // Tests the receiving centre with the values the dialog holds ("Проверка соединения").
    using TestCentre = std::function<bool(const app::ConfigValues& values)>;

    TfrmConfig(platform::IUserInteraction& ui, bool personalMode, TestDatabase testDatabase, QWidget* parent = nullptr);
    // Without a test the centre's test button stays disabled.
    void setTestCentre(TestCentre testCentre);

    // The values as the controls hold them now.
    app::ConfigValues values() const;
    // The values the dialog was opened with.
    const app::ConfigValues& loadedValues() const { return loaded_; }
    bool isChanged() const { return changed_; }

    QTabWidget* pages() const { return pages_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* defaultsButton() const { return defaults_; }
    // The control of a page by object name (tests).
    template <class Widget>
    Widget* control(const char* name) const
    {
        return findChild<Widget*>(QString::fromLatin1(name));
    }

    void done(int result) override;

private:
    QWidget* buildReceivingCenterPage();
    QWidget* buildProxyPage();
    QWidget* buildDatabasePage();
    QWidget* buildSecurityPage();
    QWidget* buildCryptoPage();
    QWidget* buildPrintingPage();
    QWidget* buildInterfacePage();
    void buildButtons();
    void load(const app::ConfigValues& values);
    void markChanged();
    void updateEnabling();
    void applyDefaults();
    void acceptIfValid();
    void browseFile(QLineEdit* edit, const std::string& filter, const std::string& extension, const std::string& folder,
                    const std::string& fileName);
    app::ConfigPage currentPage() const;
    void connectChanges();

    platform::IUserInteraction& ui_;
    bool personalMode_;
    TestDatabase testDatabase_;
    TestCentre testCentreFn_;
    app::ConfigValues loaded_;
    app::ConfigValues held_;  // values without controls (the centre's login and password)
    bool changed_ = false;
    bool loading_ = false;
    bool closingWithOk_ = false;

    QTabWidget* pages_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QPushButton* testCentre_ = nullptr;
    QCheckBox* loadOnStart_ = nullptr;
    QCheckBox* loadCrl_ = nullptr;
    QCheckBox* loadNewForms_ = nullptr;
    QCheckBox* loadUpdatedForms_ = nullptr;
    QLineEdit* proxyLogin_ = nullptr;
    QLineEdit* proxyPassword_ = nullptr;
    QLineEdit* dbName_ = nullptr;
    QPushButton* testDatabaseButton_ = nullptr;
    QLabel* connectionHelp_ = nullptr;
    QCheckBox* cryptoBeforeRun_ = nullptr;
    QLineEdit* cryptoDll_ = nullptr;
    QCheckBox* forceAttrCert_ = nullptr;
    QRadioButton* internalPreview_ = nullptr;
    QRadioButton* externalPreview_ = nullptr;
    QLineEdit* externalPath_ = nullptr;
    QCheckBox* captions_ = nullptr;
    QCheckBox* askExit_ = nullptr;
    QCheckBox* periodWarning_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* defaults_ = nullptr;
};

}  // namespace ovidat::ui
