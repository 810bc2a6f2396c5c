/*
 * Tests TfrmShowTicket on tickets built from an inline XML packet: how hiding the detailing row
 * moves the layout, how labels and reasons are filled, how Esc closes the window, and how the
 * print and signature links appear and run their handlers.
 */
#include <QDir>
#include <QLabel>
#include <QtTest>

#include "common/XmlDocument.h"
#include "reports/Ticket.h"
#include "ui/FrmShowTicket.h"

namespace {

ovidat::reports::TTicket ticket(bool accepted)
{
    ovidat::reports::TTicket result;
    // The accepted and rejected packets differ only in FinalResult; every other attribute is the
    // same.
    result.OpenDataPacket(ovidat::common::XmlDocument::parse(
        std::string("<TicketRoot><DocInfo IndexForm=\"7-контроль\" DetalizationValue=\"Минская область\" "
                    "PeriodName=\"I квартал 2024\" CodeESN=\"100000000001\" FinalResult=\"") +
        (accepted ? "Принят в обработку" : "Не принят в обработку") +
        "\" ProcessDate=\"2024-04-02T10:15:07\" ReceiveDate=\"2024-04-02T10:15:05+03:00\" ExtendedInfo=\"Отчеты этой "
        "организации не принимаются.\"/><ContactInfo OrganizationName=\"Главстат\" ContactPhone=\"+375 17 000-00-00\"/>"
        "</TicketRoot>"));
    return result;
}

}  // namespace

class TicketWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Hiding the detailing row moves what lies below it up by the row's height plus 8 and
    // shrinks the window by as much; setting the same value again changes nothing.
    void detailingRowHidesAndShowsWithTheRowsBelow()
    {
        const auto data = ticket(false);
        ovidat::ui::TfrmShowTicket window;
        window.setXMLTicket(&data);
        const int height = window.height();
        QLabel* period = window.dataLabel("PeriodName");
        QLabel* phone = window.dataLabel("ContactPhone");
        QLabel* form = window.dataLabel("IndexForm");
        // Positions are recorded before hiding, so the shift can be checked exactly.
        const int periodTop = period->y(), phoneTop = phone->y(), formTop = form->y();
        // The expected move is the detailing label's height plus 8; for a 20-pixel label,
        // everything below it goes up 28.
        const int shift = window.dataLabel("DetalizationValue")->height() + 8;

        window.setVisibleDetailing(false);
        QCOMPARE(window.height(), height - shift);
        QCOMPARE(period->y(), periodTop - shift);
        QCOMPARE(phone->y(), phoneTop - shift);
        // The form label sits above the detailing row and does not move.
        QCOMPARE(form->y(), formTop);
        QVERIFY(window.detailingCaption()->isHidden());
        // Hiding a second time must not shrink the window again.
        window.setVisibleDetailing(false);
        QCOMPARE(window.height(), height - shift);

        window.setVisibleDetailing(true);
        QCOMPARE(window.height(), height);
        QCOMPARE(period->y(), periodTop);
        QVERIFY(!window.detailingCaption()->isHidden());
    }

    // The labels carry the ticket; the reasons are hidden for an accepted report; Esc closes.
    void labelsReasonsAndEscape()
    {
        const auto rejected = ticket(false);
        ovidat::ui::TfrmShowTicket window;
        window.setXMLTicket(&rejected);
        window.show();
        // The process date is split onto two lines, while the receive date is shown on one line
        // without its offset.
        QCOMPARE(window.dataLabel("ProcessDate")->text(), QStringLiteral("02.04.2024\n10:15:07"));
        QCOMPARE(window.dataLabel("ReceiveDate")->text(), QStringLiteral("02.04.2024 10:15:05"));
        QCOMPARE(window.dataLabel("OrganizationName")->text(), QStringLiteral("Главстат"));
        QVERIFY(window.reasonsLabel()->isVisible());
        // The artifact directory is created first, since save does not create it.
        QDir().mkpath(QStringLiteral(OVIDAT_ARTIFACT_DIR));
        window.grab().save(QStringLiteral(OVIDAT_ARTIFACT_DIR "/ticket-window.png"));

        const auto accepted = ticket(true);
        // The same window is reused with the accepted ticket, so the reasons label must be hidden
        // again.
        window.setXMLTicket(&accepted);
        QVERIFY(window.ResultProcessing());
        QVERIFY(!window.reasonsLabel()->isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // The two links appear once their commands are given and run them on a click; the
    // signature link stays at the bottom when the detailing row goes.
    void linksRunTheirCommands()
    {
        const auto data = ticket(true);
        ovidat::ui::TfrmShowTicket window;
        window.setXMLTicket(&data);
        window.show();
        // Both links stay hidden until their handlers are set.
        QVERIFY(!window.printLink()->isVisible());
        QVERIFY(!window.signatureLink()->isVisible());
        int printed = 0, signatures = 0;
        window.setPrintHandler([&printed] { ++printed; });
        window.setSignatureHandler([&signatures] { ++signatures; });
        QVERIFY(window.printLink()->isVisible());
        QCOMPARE(window.printLink()->text(), QStringLiteral("Вывести на печать"));
        QCOMPARE(window.signatureLink()->text(), QStringLiteral("Квитанция подписана ЭЦП "));
        QVERIFY(window.signatureLink()->font().underline() && window.signatureLink()->font().bold());
        QTest::mouseClick(window.printLink(), Qt::LeftButton);
        QTest::mouseClick(window.signatureLink(), Qt::LeftButton);
        // The second click counts again; each click calls the handler once.
        QTest::mouseClick(window.signatureLink(), Qt::LeftButton);
        QCOMPARE(printed, 1);
        QCOMPARE(signatures, 2);
        // The distance from the window's bottom to the signature link must stay the same after the
        // detailing row is hidden.
        const int gap = window.height() - window.signatureLink()->y();
        window.setVisibleDetailing(false);
        QCOMPARE(window.height() - window.signatureLink()->y(), gap);
        QVERIFY(window.signatureLink()->geometry().bottom() < window.height());
    }
};

QTEST_MAIN(TicketWindowTest)
#include "TicketWindowTest.moc"
