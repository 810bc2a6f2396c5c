// The road of a report as a new user walks it in the main window, against the reference centre
// with its own key: the empty list says how templates arrive, "Связь с ПЦ" → "Загрузить" brings
// the centre's template, "Создать" opens the attributes dialog and the editor, where a value is
// typed, controlled and saved; "Отправить" signs and sends it, "Квитанция" shows the ticket and
// its printed form. Screenshots of every step land in the test artefacts.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "CryptoTestPki.h"
#include "SignedCentre.h"
#include "ReportEditorStation.h"
#include "UiTestSupport.h"
#include "app/MainWindowRules.h"
#include "CentreStation.h"
#include "ui/FrDI_InputTable.h"
#include "ui/FrReportPersons.h"
#include "ui/FrmEditReport.h"
#include "ui/FrmProtocolControl.h"
#include "ui/FrmRepKeyAttr.h"
#include "ui/FrmShowTicket.h"
#include "ui/FrmSyncFTList.h"
#include "ui/FrmTemplateList.h"
#include "ui/InputGridView.h"
#include "ui/NewReportCommands.h"
#include "ui/NotificationDialog.h"
#include "ui/ReportEditorWindow.h"
#include "ui/TemplateGrid.h"

using namespace ovidat;
using ovidat::test::typeKeys;

namespace {

constexpr std::int64_t kTemplate = 7001;  // tests/data/controls/template.xml, as the centre publishes it
const std::string kUnit = "100000000001";
constexpr const char* kStartVector = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Calls act once with the first visible top-level widget of type T, polling while modal
// windows run their own loops.
template <class T>
void whenShown(std::function<void(T&)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* found = dynamic_cast<T*>(widget);  // not every window declares Q_OBJECT
            if (found == nullptr || !found->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            act(*found);
            return;
        }
    });
    timer->start();
}

// The editor as the user fills it: the comment, a responsible person, a value typed into the
// first cell, "Контроль" (the protocol window), "Сохранить" and closing.
void fillInEditor(ui::TfrmEditReport& window, QString& protocol)
{
    window.activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    window.commentEdit()->setPlainText(QStringLiteral("Данные за квартал"));
    auto* persons = window.personsFrame();
    persons->addPerson();
    const char* values[] = {"Иванова И. И.", "Бухгалтерия", "+375 17 200-00-00", "i@x.by"};
    for (int column = 0; column < 4; ++column) persons->grid()->item(0, column)->setText(QString::fromUtf8(values[column]));
    window.inputFrame()->focusGrid();
    typeKeys(window, QStringLiteral("1250,5"));
    test::saveScreenshot(window, "road-3-editor.png");
    window.actControlReport->trigger();
    if (window.protocolWindow() != nullptr) {
        protocol = window.protocolWindow()->browser()->toPlainText();
        test::saveScreenshot(*window.protocolWindow(), "road-4-protocol.png");
        window.protocolWindow()->close();
    }
    window.actSaveReport->trigger();
    window.actClose->trigger();
}

}  // namespace

class WholeRoadWindowTest : public QObject {
    Q_OBJECT

private slots:
    void aNewUserWalksFromAnEmptyListToAPrintedTicket()
    {
        crypto::test::TestPki pki;
        crypto::test::SignedCentre centre(pki);
        test::TempDir workstationStore;
        test::ScopedEnvironment storeVariable("OVIDAT_CERT_STORE", workstationStore.path().string());
        test::UiWorkstation station;
        QVERIFY(test::openForCentre(station, centre, kStartVector));
        auto& module = *station.dataModule;
        module.session().FVersionSoftware = "1.0.0.0";
        crypto::test::FixedKey key(pki.keyFile(pki.ruc, "ruc"), crypto::test::kPassword);
        module.crypto().setKeyPrompt(&key);
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnit + "', 'Завод')");

        ui::TfrmTemplateList window(module, station.ui);
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // 1. A first start: the empty list says how templates arrive.
        QVERIFY(window.emptyTemplateListHint()->isVisible());
        QCOMPARE(window.emptyTemplateListHint()->text(), QString::fromUtf8(app::kEmptyTemplateListHint));
        test::saveScreenshot(window, "road-1-empty-list.png");

        // 2. "Связь с ПЦ" → "Загрузить": the centre's template arrives.
        bool synchronised = false;
        whenShown<ui::TfrmSyncFTList>([&](ui::TfrmSyncFTList& sync) {
            for (auto* box : sync.findChildren<QCheckBox*>())
                if (box->text() == QStringLiteral("Автоматически загружать новые формы")) box->setChecked(true);
            sync.notifications().onShown = [](QDialog& dialog) { QTimer::singleShot(0, &dialog, &QDialog::accept); };
            QTest::mouseClick(sync.loadButton(), Qt::LeftButton);
            synchronised = sync.list()->rowCount() == 1 &&
                           sync.list()->item(0, 5)->text() == QStringLiteral("Форма загружена");
            test::saveScreenshot(sync, "road-2-synchronisation.png");
            sync.close();
        });
        QAction* synchronise = window.mainAction(app::MainCommand::Synchronise);
        QVERIFY(synchronise != nullptr && synchronise->isEnabled());
        synchronise->trigger();
        QVERIFY(synchronised);
        QVERIFY(!window.emptyTemplateListHint()->isVisible());
        QVERIFY(window.templateGrid()->focusTemplate(kTemplate));

        // 3. "Создать": the attributes, then the editor; a value typed, controlled, saved.
        auto* commands = window.findChild<ui::NewReportCommands*>();
        QVERIFY(commands != nullptr);
        QString protocol;
        commands->editor().onShown = [&protocol](ui::TfrmEditReport& editor) { fillInEditor(editor, protocol); };
        bool attributesChosen = false;
        whenShown<ui::TfrmRepKeyAttr>([&](ui::TfrmRepKeyAttr& attributes) {
            attributes.periodBox()->setCurrentIndex(attributes.periodBox()->findText(QStringLiteral("I квартал 2024")));
            attributes.unitBox()->setCurrentIndex(attributes.unitBox()->findText(QString::fromStdString(kUnit)));
            attributes.detailingBox()->setCurrentIndex(attributes.detailingBox()->findText(QStringLiteral("01")));
            attributesChosen = attributes.okButton()->isEnabled();
            test::saveScreenshot(attributes, "road-2b-new-report.png");
            if (attributesChosen) {
                QTest::mouseClick(attributes.okButton(), Qt::LeftButton);
            } else {
                attributes.reject();
            }
        });
        QAction* create = window.reportAction(app::ReportCommand::Create);
        QVERIFY(create != nullptr && create->isEnabled());
        create->trigger();
        QVERIFY(attributesChosen);
        QVERIFY2(!protocol.isEmpty(), "the control protocol was not shown");
        const std::int64_t id = station.queryInt64("SELECT MAX(ID_RPTI) FROM REPORTS", -1);
        QVERIFY(id > 0);
        QCOMPARE(station.queryInt64("SELECT STATUS FROM REPORTS WHERE ID_RPTI = " + std::to_string(id), -1), 1);
        QVERIFY(window.focusReport(id));
        test::saveScreenshot(window, "road-5-report-listed.png");

        // 4. "Отправить": signed, encrypted and queued.
        QAction* send = window.reportAction(app::ReportCommand::Send);
        QAction* ticket = window.reportAction(app::ReportCommand::Ticket);
        QVERIFY(send != nullptr && ticket != nullptr && send->isEnabled());
        send->trigger();
        QVERIFY2(station.ui.messages().empty(),
                 station.ui.messages().empty() ? "" : station.ui.messages().back().text.c_str());
        QCOMPARE(station.queryInt64("SELECT STATE FROM REPORTS WHERE ID_RPTI = " + std::to_string(id), -1), 3);

        // 5. "Квитанция" until the centre made it; its printed form.
        bool shown = false;
        QString printed;
        whenShown<ui::TfrmShowTicket>([&](ui::TfrmShowTicket& ticketWindow) {
            shown = true;
            test::saveScreenshot(ticketWindow, "road-6-ticket.png");
            whenShown<ui::TfrmProtocolControl>([&](ui::TfrmProtocolControl& print) {
                printed = print.browser()->toPlainText();
                test::saveScreenshot(print, "road-7-ticket-print.png");
                print.close();
            });
            QTest::mouseClick(ticketWindow.printLink(), Qt::LeftButton);
            QTest::keyClick(&ticketWindow, Qt::Key_Escape);
        });
        for (int i = 0; i < 100 && !shown; ++i) {
            QVERIFY(window.focusReport(id));
            ticket->trigger();
            if (!shown) QTest::qWait(100);
        }
        QVERIFY(shown);
        QVERIFY2(printed.contains(QString::fromStdString(kUnit)), qPrintable(printed));
        QCOMPARE(station.queryInt64("SELECT STATE FROM REPORTS WHERE ID_RPTI = " + std::to_string(id), -1), 4);
        QVERIFY(window.focusReport(id));
        test::saveScreenshot(window, "road-8-accepted.png");
        module.reportStore().setEditor(nullptr);
    }
};

QTEST_MAIN(WholeRoadWindowTest)
#include "WholeRoadWindowTest.moc"
