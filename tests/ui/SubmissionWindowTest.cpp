// "Отправить" and "Квитанция" of the main window against the reference centre with its
// key: the report is signed, encrypted and queued, its ticket comes back and is shown in
// the ticket window, whose links open the signature dialog and the printed form.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "CryptoTestPki.h"
#include "FillingEditor.h"
#include "SignedCentre.h"
#include "UiTestSupport.h"
#include "db/Statement.h"
#include "platform/EventSubscriber.h"
#include "CentreStation.h"
#include "ui/DlgSignatureInfo.h"
#include "ui/FrmProtocolControl.h"
#include "ui/FrmShowTicket.h"
#include "ui/FrmTemplateList.h"
#include "ui/TemplateGrid.h"
#include "workflow/editor/ReportEditorSession.h"

using namespace ovidat;

namespace {

constexpr std::int64_t kTemplate = 7001;  // tests/data/controls/template.xml
constexpr std::int64_t kPeriod = 20241;
constexpr std::int64_t kRegion = 7901;
const std::string kUnit = "100000000001";
// Passed to openForCentre as it stands.
constexpr const char* kStartVector = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Calls act once with the first visible top-level widget of type T, polling while modal
// windows run their own loops.
template <class T>
void whenShown(std::function<void(T&)> act)
{
    // Parented to the application, so the timer outlives the caller; it polls every 50 ms until a
    // visible top-level widget of type T appears.
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        // All top-level widgets are searched, not only the modal one, so non-modal windows such as
        // the print form are found too.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<T*>(widget);
            if (found == nullptr || !found->isVisible()) continue;
            // Stopped before act runs, because act may open a modal dialog whose nested loop would
            // otherwise fire the timer again and call act a second time.
            timer->stop();
            timer->deleteLater();
            act(*found);
            return;
        }
    });
    timer->start();
}

}  // namespace

class SubmissionWindowTest : public QObject {
    Q_OBJECT

private slots:
    void sendsAReportAndShowsItsTicketWithSignatureAndPrintedForm()
    {
        crypto::test::TestPki pki;
        crypto::test::SignedCentre centre(pki);
        test::TempDir workstationStore;
        // The environment variable points the certificate store at a temporary directory for this
        // test.
        test::ScopedEnvironment storeVariable("OVIDAT_CERT_STORE", workstationStore.path().string());
        test::UiWorkstation station;
        QVERIFY(test::openForCentre(station, centre, kStartVector));
        auto& module = *station.dataModule;
        // FixedKey answers the key prompt with the test password; its asked counter must be 1
        // after sending.
        crypto::test::FixedKey key(pki.keyFile(pki.ruc, "ruc"), crypto::test::kPassword);
        module.crypto().setKeyPrompt(&key);
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnit + "', 'Завод')");
        station.insertTemplate("../controls/template.xml", kTemplate);
        // The template list is reread after the insert, so that the grid can focus kTemplate.
        module.templateList().RefreshLocalFTList(module.accessContext().reader(), false);
        module.templateList().locate(kTemplate);
        // The period is set on the session before the report is opened under it.
        module.session().FIdPeriod = kPeriod;
        test::FillingEditor filler(module.reportStore(), kTemplate);
        // The filler is installed before OpenReport, so that the report gets filled without the
        // editor window.
        module.reportStore().setEditor(&filler);
        QVERIFY(module.reportStore().OpenReport(false, kUnit, reports::otEmpty, kRegion, db::DbTimestamp{}, -1));
        // The newest report id is taken as the one just opened.
        const std::int64_t id = station.queryInt64("SELECT MAX(ID_RPTI) FROM REPORTS", -1);

        ui::TfrmTemplateList window(module, station.ui);
        window.resize(1100, 650);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.templateGrid()->focusTemplate(kTemplate));
        QVERIFY(window.focusReport(id));
        QAction* send = window.reportAction(app::ReportCommand::Send);
        QAction* ticket = window.reportAction(app::ReportCommand::Ticket);
        QVERIFY(send != nullptr && ticket != nullptr);
        QVERIFY(send->isEnabled());
        // Before sending, "Отправить" is enabled and "Квитанция" is not.
        QVERIFY(!ticket->isEnabled());

        send->trigger();
        // On failure, the last message is printed as the reason.
        QVERIFY2(station.ui.messages().empty(), station.ui.messages().empty() ? "" : station.ui.messages().back().text.c_str());
        // The state must change from what it was before sending; it is checked again after the
        // ticket.
        QCOMPARE(station.queryInt64("SELECT STATE FROM REPORTS WHERE ID_RPTI = " + std::to_string(id), -1), 3);
        QCOMPARE(key.asked, 1);
        // The report is refocused, so that the actions reflect its new state.
        QVERIFY(window.focusReport(id));
        QVERIFY(!send->isEnabled());
        QVERIFY(ticket->isEnabled());

        // "Квитанция" until the centre made the ticket; then the window shows it.
        bool shown = false, signatureShown = false, printShown = false;
        QString organisation, signer, printed;
        // Registered before the loop below; the nested whenShown calls are registered inside,
        // before the clicks that open their windows.
        whenShown<ui::TfrmShowTicket>([&](ui::TfrmShowTicket& ticketWindow) {
            shown = true;
            organisation = ticketWindow.dataLabel("OrganizationName")->text();
            QVERIFY(ticketWindow.signatureLink()->isVisible());
            QVERIFY(ticketWindow.printLink()->isVisible());
            // The window's detailing row follows the template (it has a detailing list).
            QVERIFY(ticketWindow.VisibleDetailing());
            test::saveScreenshot(ticketWindow, "ticket-window-sent.png");
            whenShown<ui::TdlgSignatureInfo>([&](ui::TdlgSignatureInfo& dialog) {
                signatureShown = true;
                signer = dialog.value(QStringLiteral("Подписал"));
                test::saveScreenshot(dialog, "signature-dialog.png");
                dialog.accept();
            });
            // The click opens the signature dialog, which the poller registered just above
            // accepts.
            QTest::mouseClick(ticketWindow.signatureLink(), Qt::LeftButton);
            whenShown<ui::TfrmProtocolControl>([&](ui::TfrmProtocolControl& print) {
                printShown = print.objectName() == QStringLiteral("frmTicketPrn") &&
                             print.windowTitle() == QStringLiteral("Квитанция") && !print.bbRefresh()->isVisible() &&
                             print.bbPrint()->isEnabled();
                printed = print.browser()->toPlainText();
                test::saveScreenshot(print, "ticket-print.png");
                print.close();
            });
            QTest::mouseClick(ticketWindow.printLink(), Qt::LeftButton);
            // Escape closes the ticket window, so that the trigger in the loop returns.
            QTest::keyClick(&ticketWindow, Qt::Key_Escape);
        });
        // Up to 100 tries with 100 ms pauses, about ten seconds, each refocusing the report before
        // asking for the ticket again.
        for (int i = 0; i < 100 && !shown; ++i) {
            QVERIFY(window.focusReport(id));
            ticket->trigger();
            if (!shown) QTest::qWait(100);
        }
        QVERIFY(shown);
        QCOMPARE(organisation, QStringLiteral("Главстат"));
        QVERIFY(signatureShown);
        QCOMPARE(signer, QStringLiteral("Receiving centre"));
        QVERIFY(printShown);
        QVERIFY2(printed.contains(QStringLiteral("Квитанция о результатах приема отчета в обработку")), qPrintable(printed));
        QVERIFY(printed.contains(QString::fromStdString(kUnit)));
        QCOMPARE(station.queryInt64("SELECT STATE FROM REPORTS WHERE ID_RPTI = " + std::to_string(id), -1), 4);
        // Detached before the filler is destroyed at the end of the scope, so the store holds no
        // pointer to it.
        module.reportStore().setEditor(nullptr);
    }
};

QTEST_MAIN(SubmissionWindowTest)
#include "SubmissionWindowTest.moc"
