/*
 * Drives the configuration dialog with QtTest over a SettingsEnvironment and a ScriptedInteraction
 * that records messages and questions and returns queued answers. Each test builds a Fixture whose
 * dialog gets a database-test callback; the callback logs the database name and show flag and
 * returns databaseAnswer. The tests type into or click the dialog's named controls, then check
 * control states, the messages shown and what a fresh TIniStorage reads back from the settings
 * file.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "TempDir.h"
#include "platform/IniStorage.h"
#include "ui/FrmConfig.h"

using ovidat::platform::Answer;
using ovidat::app::ConfigPage;
using ovidat::platform::TIniStorage;
using ovidat::test::ScriptedInteraction;
using ovidat::test::SettingsEnvironment;
using ovidat::ui::TfrmConfig;

class ConfigDialogTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order, so the dialog made in the constructor body goes
        // before the settings environment it reads.
        SettingsEnvironment environment;
        ScriptedInteraction ui;
        // One entry per call of the database-test callback: the database name and the show flag
        // the dialog passed.
        std::vector<std::pair<std::string, bool>> tested;
        // The callback's result; tests set it false to make the dialog's database test fail.
        bool databaseAnswer = true;
        std::unique_ptr<TfrmConfig> dialog;

        explicit Fixture(bool personal = false)
        {
            // Made in the body so the lambda can capture this once tested and databaseAnswer
            // exist; personal is passed straight to the dialog.
            dialog = std::make_unique<TfrmConfig>(ui, personal, [this](const std::string& name, bool show) {
                tested.emplace_back(name, show);
                return databaseAnswer;
            });
        }
        template <class Widget>
        Widget* get(const char* name)
        {
            auto* widget = dialog->control<Widget>(name);
            // qFatal aborts the run, so a renamed or missing control fails at once instead of
            // being dereferenced as null.
            if (widget == nullptr) qFatal("no control %s", name);
            return widget;
        }
        void type(const char* name, const QString& text)
        {
            auto* edit = get<QLineEdit>(name);
            // Selecting all first makes the typed text replace the field's content rather than add
            // to it.
            edit->selectAll();
            QTest::keyClicks(edit, text);
            // Typing an empty string sends no key, so Delete removes the selected text to leave
            // the field empty.
            if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        }
    };

private slots:
    void controlsStartFromTheSettingsFile()
    {
        Fixture fixture;
        auto& dialog = *fixture.dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки"));
        QCOMPARE(dialog.pages()->currentIndex(), 0);
        // In the default, non-personal fixture the Security page's tab is hidden.
        QVERIFY(!dialog.pages()->isTabVisible(int(ConfigPage::Security)));
        QCOMPARE(fixture.get<QLineEdit>("host")->text(), QString::fromLatin1(SettingsEnvironment::kHost));
        QCOMPARE(fixture.get<QSpinBox>("port")->value(), 8020);
        QCOMPARE(fixture.get<QSpinBox>("port")->maximum(), 49151);
        QVERIFY(fixture.get<QCheckBox>("loadOnStart")->isChecked());
        QVERIFY(fixture.get<QCheckBox>("loadNewFormOnStart")->isChecked());
        QVERIFY(fixture.get<QCheckBox>("captions")->isChecked());
        QVERIFY(fixture.get<QRadioButton>("internalPreview")->isChecked());
        QCOMPARE(fixture.get<QRadioButton>("internalPreview")->text(), QStringLiteral("Внутренний (по умолчанию)"));
        QCOMPARE(fixture.get<QRadioButton>("externalPreview")->text(),
                 QStringLiteral("(Устаревший) Внешний (альтернативно с клавишей Shift)"));
        // No function has been given by setTestCentre here; the next test shows the button enabled
        // once one is.
        QVERIFY(!fixture.get<QPushButton>("testCentre")->isEnabled());
        QVERIFY(!dialog.okButton()->isEnabled());
        // Ok stays disabled and isChanged false until a control is edited.
        QVERIFY(!dialog.isChanged());
    }

    void startOptionsFollowTheCentreOptionAndEditsEnableOk()
    {
        Fixture fixture;
        auto* load = fixture.get<QCheckBox>("loadOnStart");
        // Unchecking load-on-start disables the three dependent options and, as an edit, enables
        // Ok; the second click enables them again.
        load->click();
        for (const char* name : {"loadCrlOnStart", "loadNewFormOnStart", "loadUpdateFormOnStart"}) {
            QVERIFY(!fixture.get<QCheckBox>(name)->isEnabled());
        }
        QVERIFY(fixture.dialog->okButton()->isEnabled());
        load->click();
        QVERIFY(fixture.get<QCheckBox>("loadNewFormOnStart")->isEnabled());
    }

    // "Проверка соединения" tests the centre with the values typed, without leaving the field.
    void centreTestUsesTheTypedValues()
    {
        Fixture fixture;
        std::vector<ovidat::app::ConfigValues> testedCentres;
        // The function records the values the dialog collected and reports success, so the test
        // sees exactly what would be tested.
        fixture.dialog->setTestCentre([&](const ovidat::app::ConfigValues& values) {
            testedCentres.push_back(values);
            return true;
        });
        auto* test = fixture.get<QPushButton>("testCentre");
        QVERIFY(test->isEnabled());
        fixture.type("host", QString());
        QVERIFY(!test->isEnabled());
        fixture.type("host", QStringLiteral("centre.local"));
        // The spin box's inner line edit is typed into directly, so the value is taken without the
        // field losing focus.
        auto* port = fixture.get<QSpinBox>("port")->findChild<QLineEdit*>();
        port->selectAll();
        QTest::keyClicks(port, QStringLiteral("8030"));
        fixture.type("proxyLogin", QStringLiteral("proxy"));
        test->click();
        QCOMPARE(testedCentres.size(), std::size_t{1});
        QCOMPARE(testedCentres[0].host, std::string("centre.local"));
        QCOMPARE(testedCentres[0].port, 8030);
        QCOMPARE(testedCentres[0].proxyLogin, std::string("proxy"));
        // Fields left untouched come from the loaded values, here the login.
        QCOMPARE(testedCentres[0].login, fixture.dialog->loadedValues().login);
    }

    void portFieldTakesDigitsOnly()
    {
        Fixture fixture;
        auto* edit = fixture.get<QSpinBox>("port")->findChild<QLineEdit*>();
        edit->selectAll();
        // Non-digits are dropped: "8a0-9" keeps 8, 0 and 9, giving 809.
        QTest::keyClicks(edit, QStringLiteral("8a0-9"));
        QCOMPARE(fixture.get<QSpinBox>("port")->value(), 809);
    }

    // "Ок" validates in the dialog's order and shows the first failure only; the
    // database is tested last, without its success message.
    void okValidatesInOrderThenTestsTheDatabase()
    {
        Fixture fixture;
        fixture.type("host", QString());
        fixture.type("dbName", QString());
        // Host and database name are both empty, yet only the host message appears and the
        // database callback is never reached.
        fixture.dialog->okButton()->click();
        QCOMPARE(fixture.ui.messages().size(), std::size_t{1});
        QCOMPARE(fixture.ui.messages().back().text, std::string("Не указан адрес принимающего центра  "));
        QCOMPARE(fixture.ui.messages().back().caption, std::string("Ошибка"));
        QVERIFY(fixture.tested.empty());

        fixture.type("host", QStringLiteral("centre.local"));
        fixture.dialog->okButton()->click();
        QCOMPARE(fixture.ui.messages().back().text, std::string("Не указан файл базы данных  "));

        fixture.type("dbName", QStringLiteral("/data/other.fdb"));
        fixture.type("cryptoDll", QStringLiteral("/opt/ovidat/libovidat-crypto-provider.so"));
        // With the database test failing, the dialog stays Rejected and nothing is written: the
        // stored host is still SettingsEnvironment::kHost.
        fixture.databaseAnswer = false;
        fixture.dialog->okButton()->click();
        QCOMPARE(fixture.tested.back(), std::make_pair(std::string("/data/other.fdb"), false));
        QCOMPARE(fixture.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(TIniStorage().ReceivingCenterAddress(), std::string(SettingsEnvironment::kHost));

        fixture.databaseAnswer = true;
        fixture.dialog->okButton()->click();
        QCOMPARE(fixture.dialog->result(), int(QDialog::Accepted));
        // A fresh TIniStorage reads the file again, so these checks prove the accepted values were
        // saved.
        TIniStorage stored;
        QCOMPARE(stored.ReceivingCenterAddress(), std::string("centre.local"));
        QCOMPARE(stored.DBName(), std::string("/data/other.fdb"));
        QCOMPARE(stored.CryptoAPIDll(), std::string("/opt/ovidat/libovidat-crypto-provider.so"));
    }

    void closingWithChangesAsks()
    {
        Fixture fixture;
        fixture.type("proxyLogin", QStringLiteral("proxy"));
        fixture.dialog->show();
        // Cancel on the save question keeps the dialog open; No then closes it without saving the
        // proxy login.
        fixture.ui.setNextAnswer(Answer::Cancel);
        fixture.dialog->reject();
        QCOMPARE(fixture.ui.questions().back().text, std::string("Сохранить внесенные изменения?  "));
        QVERIFY(fixture.dialog->isVisible());
        fixture.ui.setNextAnswer(Answer::No);
        fixture.dialog->reject();
        QVERIFY(!fixture.dialog->isVisible());
        QCOMPARE(TIniStorage().ProxyLoginUser(), std::string());

        // Yes saves before closing, so reject ends with result Accepted and the proxy login
        // stored.
        Fixture saving;
        saving.type("proxyLogin", QStringLiteral("proxy"));
        saving.ui.setNextAnswer(Answer::Yes);
        saving.dialog->reject();
        QCOMPARE(saving.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(TIniStorage().ProxyLoginUser(), std::string("proxy"));

        Fixture unchanged;
        // Without edits reject asks no question.
        unchanged.dialog->reject();
        QVERIFY(unchanged.ui.questions().empty());
    }

    void defaultsResetTheCurrentPageOnly()
    {
        Fixture fixture;
        fixture.type("host", QStringLiteral("elsewhere"));
        fixture.type("proxyLogin", QStringLiteral("proxy"));
        // Clicked twice, the option ends checked as loaded; the defaults then uncheck it, so its
        // default differs from the stored value.
        fixture.get<QCheckBox>("loadNewFormOnStart")->click();
        fixture.get<QCheckBox>("loadNewFormOnStart")->click();
        // Host and options on the current page are reset, while proxyLogin, on another page, keeps
        // its typed value.
        fixture.dialog->defaultsButton()->click();
        QCOMPARE(fixture.get<QLineEdit>("host")->text(), QString::fromLatin1(SettingsEnvironment::kHost));
        QVERIFY(!fixture.get<QCheckBox>("loadNewFormOnStart")->isChecked());
        QCOMPARE(fixture.get<QLineEdit>("proxyLogin")->text(), QStringLiteral("proxy"));

        // The defaults button is hidden on the Database page and shown again on the Proxy page.
        fixture.dialog->pages()->setCurrentIndex(int(ConfigPage::Database));
        QVERIFY(fixture.dialog->defaultsButton()->isHidden());
        fixture.dialog->pages()->setCurrentIndex(int(ConfigPage::Proxy));
        QVERIFY(!fixture.dialog->defaultsButton()->isHidden());
    }

    void personalModeHidesTheDatabaseTest()
    {
        Fixture server(false);
        QVERIFY(!server.get<QPushButton>("testDatabase")->isHidden());
        // In non-personal mode the button calls the database callback with show true; an empty
        // database name disables it.
        server.get<QPushButton>("testDatabase")->click();
        QCOMPARE(server.tested.back().second, true);
        server.type("dbName", QString());
        QVERIFY(!server.get<QPushButton>("testDatabase")->isEnabled());
        Fixture personal(true);
        QVERIFY(personal.get<QPushButton>("testDatabase")->isHidden());
    }

    void resetOfVisualSettingsKeepsTheSettingsFile()
    {
        Fixture fixture;
        // A value is written so the settings file holds data that must survive the reset.
        TIniStorage().setLoginUser("Kalm4");
        // One extra .ini file in the config folder: the reset reports one file deleted and removes
        // it while the settings file stays.
        ovidat::test::writeFile(fixture.environment.configFolder() / "TfrmTemplateList.ini", "[Window]\n");
        fixture.get<QPushButton>("resetVisual")->click();
        QCOMPARE(fixture.ui.messages().back().text, std::string("Удалено 1 файлов конфигураций  "));
        QVERIFY(std::filesystem::exists(fixture.environment.settingsFile()));
        QVERIFY(!std::filesystem::exists(fixture.environment.configFolder() / "TfrmTemplateList.ini"));
    }
};

QTEST_MAIN(ConfigDialogTest)
#include "ConfigDialogTest.moc"
