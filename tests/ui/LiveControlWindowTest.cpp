// The control while typing in the report editor, driven as a user does: a typed value that
// breaks a formula marks its cells and lists the failure; mending it takes both away; Enter
// or a double click on the panel's entry, and on an entry of the protocol window, brings
// the person to the cell the entry speaks of.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include "ReportEditorStation.h"
#include "UiTestSupport.h"
#include "models/InputTableModel.h"
#include "models/LiveFailureModel.h"
#include "platform/EventSubscriber.h"
#include "platform/IniStorage.h"
#include "reports/input/InputTable.h"
#include "ui/FrDI_InputTable.h"
#include "ui/FrmEditReport.h"
#include "ui/FrmProtocolControl.h"
#include "ui/InputGridView.h"
#include "ui/ReportEditorWindow.h"
#include "workflow/editor/LiveControlLink.h"

using ovidat::models::InputTableModel;
using ovidat::test::keyboard;
using ovidat::test::typeKeys;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmEditReport;

namespace {

constexpr std::int64_t kTemplate = 10;
constexpr std::int64_t kPeriod = 20241;
const std::string kUnit = "100000000001";

struct EditorStation : ovidat::test::ReportEditorStation {
    EditorStation() : ReportEditorStation(kTemplate, kUnit, kPeriod) {}
    bool open() { return ReportEditorStation::open("rich-with-formulas.xml"); }
};

// The record of a fixed row of the table shown, by its code.
int fixedRow(TfrmEditReport& window, const std::string& code)
{
    const auto& records = window.inputTable().records();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].Kind == ovidat::reports::TRecordKind::FixedRow && records[i].Code == code)
            return static_cast<int>(i);
    return -1;
}

// Focuses a cell, types the value into it as a user does and posts it with Enter.
void typeInto(TfrmEditReport& window, int record, int column, const QString& value)
{
    window.inputFrame()->FocusCell(record, column);
    typeKeys(window, value);
    QTest::keyClick(keyboard(window), Qt::Key_Return);
    QCoreApplication::processEvents();
}

QVariant cellData(TfrmEditReport& window, int record, int column, int role)
{
    auto* model = window.inputModel();
    return model->data(model->index(record, column), role);
}

// Moves the grid's focus away from the row of the failure.
void focusElsewhere(TfrmEditReport& window, int record)
{
    window.inputFrame()->FocusCell(record, ovidat::reports::kFirstValueField + 1);
    QCOMPARE(window.inputTable().FocusedCell().first, record);
}

}  // namespace

class LiveControlWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The option is on by default; a test before may have stored it off.
        ovidat::platform::TIniStorage().setLiveControl(true);
    }

    void aFailingValueIsMarkedListedAndGoesWhenMended()
    {
        EditorStation s;
        QVERIFY(s.open());
        bool driven = false;
        s.drive = [&](TfrmEditReport& window) {
            driven = true;
            QVERIFY(window.cbLiveControl()->isChecked());
            const int r100 = fixedRow(window, "100");
            const int r110 = fixedRow(window, "110");
            QVERIFY(r100 >= 0 && r110 >= 0);
            const int g1 = ovidat::reports::kFirstValueField;
            const int g3 = g1 + 2;
            QTRY_COMPARE(window.liveSummary()->text(), QStringLiteral("Нарушений нет"));

            // Row 100: G1 >= G3 + G4 breaks with 5 in graph 3.
            typeInto(window, r100, g3, QStringLiteral("5"));
            QTRY_COMPARE(cellData(window, r100, g3, InputTableModel::LiveFailureRole).toInt(),
                         int(InputTableModel::MandatoryFailure));
            QCOMPARE(cellData(window, r100, g1, InputTableModel::LiveFailureRole).toInt(),
                     int(InputTableModel::MandatoryFailure));
            QCOMPARE(cellData(window, r110, g3, InputTableModel::LiveFailureRole).toInt(),
                     int(InputTableModel::NoFailure));
            const QString tip = cellData(window, r100, g3, Qt::ToolTipRole).toString();
            QVERIFY2(tip.contains(QStringLiteral("Продукция на экспорт и для собственных нужд")), qPrintable(tip));
            QVERIFY2(tip.contains(QStringLiteral("Стр. 100")), qPrintable(tip));
            auto* list = window.liveModel();
            QCOMPARE(list->rowCount(), 1);
            QVERIFY(list->data(list->index(0, 0)).toString().startsWith(QStringLiteral("Контроль 1")));
            QCOMPARE(list->data(list->index(0, 1)).toString(), QStringLiteral("Стр. 100"));
            QCOMPARE(window.liveSummary()->text(), QStringLiteral("Нарушений: 1"));
            ovidat::test::saveScreenshot(window, "live-control.png");

            // Enter on the panel's entry goes to the row and the graph the formula read first
            // (G3 + G4 is evaluated before the comparison).
            focusElsewhere(window, r110);
            window.liveList()->setFocus();
            window.liveList()->setCurrentIndex(list->index(0, 0));
            QTest::keyClick(window.liveList(), Qt::Key_Return);
            QCOMPARE(window.inputTable().FocusedCell(), std::make_pair(r100, g3));
            QVERIFY(window.inputFrame()->grid()->hasFocus());

            // A double click does the same.
            focusElsewhere(window, r110);
            const QRect rect = window.liveList()->visualRect(list->index(0, 2));
            QTest::mouseClick(window.liveList()->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(window.liveList()->viewport(), Qt::LeftButton, {}, rect.center());
            QCOMPARE(window.inputTable().FocusedCell(), std::make_pair(r100, g3));

            // Mending graph 1 takes the marks and the entry away.
            typeInto(window, r100, g1, QStringLiteral("10"));
            QTRY_COMPARE(list->rowCount(), 0);
            QCOMPARE(cellData(window, r100, g3, InputTableModel::LiveFailureRole).toInt(),
                     int(InputTableModel::NoFailure));
            QVERIFY(cellData(window, r100, g3, Qt::ToolTipRole).isNull());
            QCOMPARE(window.liveSummary()->text(), QStringLiteral("Нарушений нет"));

            // Switched off: no marks, no list; the choice is kept in the settings.
            typeInto(window, r100, g1, QStringLiteral("1"));
            QTRY_COMPARE(list->rowCount(), 1);
            window.cbLiveControl()->setChecked(false);
            QCOMPARE(list->rowCount(), 0);
            QCOMPARE(cellData(window, r100, g3, InputTableModel::LiveFailureRole).toInt(),
                     int(InputTableModel::NoFailure));
            QVERIFY(!ovidat::platform::TIniStorage().LiveControl());
            window.cbLiveControl()->setChecked(true);
            QTRY_COMPARE(list->rowCount(), 1);
            QVERIFY(ovidat::platform::TIniStorage().LiveControl());
        };
        QVERIFY(s.openNew());
        QVERIFY(driven);
    }

    // The protocol's entries link to their places: Enter on a link (Tab walks to it) and a
    // double click open the table and the cell, also from another table.
    void aProtocolEntryOpensItsCell()
    {
        EditorStation s;
        QVERIFY(s.open());
        bool driven = false;
        s.drive = [&](TfrmEditReport& window) {
            driven = true;
            const int r100 = fixedRow(window, "100");
            const int r110 = fixedRow(window, "110");
            const std::int64_t table1 = window.inputTable().CurrentTable();
            const int g3 = ovidat::reports::kFirstValueField + 2;
            typeInto(window, r100, g3, QStringLiteral("5"));
            window.actControlReport->trigger();
            auto* protocol = window.protocolWindow();
            QVERIFY(protocol != nullptr);
            const QString html = QString::fromStdString(protocol->html());
            QVERIFY2(html.contains(QStringLiteral("href=\"place:")), qPrintable(html.left(2000)));

            // Enter on the entry's link, from the next table.
            window.actNextTable->trigger();
            QVERIFY(window.inputTable().CurrentTable() != table1);
            protocol->activateWindow();
            protocol->browser()->setFocus();
            QTest::keyClick(protocol->browser(), Qt::Key_Tab);
            QVERIFY(protocol->browser()->textCursor().charFormat().isAnchor());
            QTest::keyClick(protocol->browser(), Qt::Key_Return);
            QCOMPARE(window.inputTable().CurrentTable(), table1);
            QCOMPARE(window.inputTable().FocusedCell(), std::make_pair(r100, g3));

            // A double click on the link; a single click alone goes nowhere.
            focusElsewhere(window, r110);
            QTextBrowser* browser = protocol->browser();
            QTextCursor cursor = browser->document()->find(QRegularExpression(QStringLiteral("0\\s+>=\\s+5")));
            QVERIFY(!cursor.isNull());
            browser->setTextCursor(cursor);
            QPoint at = browser->cursorRect(cursor).center();
            QVERIFY2(browser->anchorAt(at).startsWith(QStringLiteral("place:")), qPrintable(browser->anchorAt(at)));
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(window.inputTable().FocusedCell().first, r110);
            QTest::mouseDClick(browser->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(window.inputTable().FocusedCell(), std::make_pair(r100, g3));
            ovidat::test::saveScreenshot(*protocol, "live-control-protocol.png");
            protocol->close();
        };
        QVERIFY(s.openNew());
        QVERIFY(driven);
    }
};

QTEST_MAIN(LiveControlWindowTest)
#include "LiveControlWindowTest.moc"
