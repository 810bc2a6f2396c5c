/*
 * Exercises the window listing organisation units (ESN_LIST), its add/edit dialog TfrmESNAttr and
 * UnitListModel with Qt Test. Window tests open a fresh UiWorkstation per slot, drive the frame's
 * actions, answer the modal dialog from a timer armed before the action blocks, and script
 * message-box answers through station.ui. Results are checked both in the visible list order and
 * focus and in the database. The dialog and model tests build those classes alone, without a
 * database.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/UnitListModel.h"
#include "ui/FrESNList.h"
#include "ui/FrmESNAttr.h"

using ovidat::platform::Answer;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrESNList;
using ovidat::ui::TfrmCommon;
using ovidat::ui::TfrmESNAttr;

namespace {

std::int64_t count(UiWorkstation& station, const std::string& sql)
{
    // -1 marks a query that returned no row.
    return station.queryInt64(sql, -1);
}

// Runs `answer` on the unit dialog once it is shown modally.
void whenUnitDialogShown(const std::function<void(TfrmESNAttr&)>& answer, int triesLeft = 100)
{
    // The timer must be armed before the action runs, because the action blocks in the dialog's
    // modal loop; the shot fires inside that loop. It polls every 20 ms and stops after 100
    // further tries without calling answer.
    QTimer::singleShot(20, [answer, triesLeft] {
        auto* dialog = qobject_cast<TfrmESNAttr*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            answer(*dialog);
        } else if (triesLeft > 0) {
            whenUnitDialogShown(answer, triesLeft - 1);
        }
    });
}

TfrESNList* frameOf(TfrmCommon& host)
{
    // Assumes the host's frame is a TfrESNList; static_cast does not check it.
    return static_cast<TfrESNList*>(host.frame());
}

QStringList codesOf(const TfrESNList& frame)
{
    // Codes are collected in row order, so comparisons also check the list's sorting.
    QStringList codes;
    for (int row = 0; row < frame.model()->rowCount(); ++row)
        codes << QString::fromStdString(frame.model()->codeAt(row));
    return codes;
}

}  // namespace

class UnitsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Personal mode: every right; the administrator adds, edits and deletes units from the
    // window alone, through the real unit dialog.
    void unitsAreMaintainedFromTheWindow()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        auto host = ovidat::ui::CreateESNListWindow(nullptr, *station.dataModule);
        QCOMPARE(host->objectName(), QStringLiteral("frmESNList"));
        QCOMPARE(host->windowTitle(), QStringLiteral("Справочник кодов ОКПО организаций (подразделений)"));
        QVERIFY(host->okButton()->isHidden() && !host->closeButton()->isHidden());
        host->show();
        auto* frame = frameOf(*host);
        QVERIFY(!frame->IsReadOnly());
        QCOMPARE(frame->model()->rowCount(), 0);  // the seed row "Все ОКПО" is no unit
        QVERIFY(frame->actAdd()->isEnabled());
        QVERIFY(!frame->actEdit()->isEnabled() && !frame->actDelete()->isEnabled());
        QVERIFY(!frame->actRefresh()->isVisible());  // hidden in personal mode
        QCOMPARE(frame->actAdd()->toolTip(), QStringLiteral("Добавить новую организацию (подразделение) в справочник"));

        whenUnitDialogShown([](TfrmESNAttr& dialog) {
            QTest::keyClicks(dialog.codeEdit(), QStringLiteral("200000000002"));
            dialog.nameEdit()->setPlainText(QStringLiteral("Фабрика"));
            dialog.okButton()->click();
        });
        frame->actAdd()->trigger();
        whenUnitDialogShown([](TfrmESNAttr& dialog) {
            QTest::keyClicks(dialog.codeEdit(), QStringLiteral("100000000001"));
            // The spaces around the line break are expected to collapse, giving "Завод № 1" in the
            // database.
            dialog.nameEdit()->setPlainText(QStringLiteral("Завод  \n  № 1"));
            dialog.okButton()->click();
        });
        frame->actAdd()->trigger();
        // Added second, "100000000001" is listed first: the list is ordered by code, and focus
        // follows the newest unit.
        QCOMPARE(codesOf(*frame), (QStringList{"100000000001", "200000000002"}));
        QCOMPARE(frame->focusedCode(), std::string("100000000001"));
        QCOMPARE(count(station, "SELECT COUNT(*) FROM ESN_LIST WHERE NAME = 'Завод № 1'"), std::int64_t{1});
        // The counter reads focused row of total rows: row 1 of 2.
        QCOMPARE(frame->counter()->text(), QStringLiteral("1 из 2"));
        ovidat::test::saveScreenshot(*host, "unit-list.png");
        QVERIFY(frame->actEdit()->isEnabled() && frame->actDelete()->isEnabled());

        // Double-click edits the unit; the new code is focused afterwards.
        whenUnitDialogShown([](TfrmESNAttr& dialog) {
            QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("100000000001"));
            QCOMPARE(dialog.nameEdit()->toPlainText(), QStringLiteral("Завод № 1"));
            dialog.codeEdit()->setText(QStringLiteral("300000000003"));
            dialog.okButton()->click();
        });
        emit frame->grid()->doubleClicked(frame->grid()->currentIndex());
        // Changing the code replaces the old row; "300000000003" now sorts after "200000000002".
        QCOMPARE(codesOf(*frame), (QStringList{"200000000002", "300000000003"}));
        QCOMPARE(frame->focusedCode(), std::string("300000000003"));

        // Cancelled dialog and "Нет" to the question change nothing.
        whenUnitDialogShown([](TfrmESNAttr& dialog) { dialog.cancelButton()->click(); });
        frame->actEdit()->trigger();
        // Deletion asks first, so the answer must be queued before the action.
        station.ui.setNextAnswer(Answer::No);
        frame->actDelete()->trigger();
        QCOMPARE(codesOf(*frame).size(), 2);
        QCOMPARE(station.ui.questions().back().text, std::string("Удалить выбранную организацию (подразделение)?  "));

        station.ui.setNextAnswer(Answer::Yes);
        frame->actDelete()->trigger();
        // Deleting the focused "300000000003" moves focus to the only remaining unit.
        QCOMPARE(codesOf(*frame), (QStringList{"200000000002"}));
        QCOMPARE(frame->focusedCode(), std::string("200000000002"));
        // No message box appeared during any of the steps above.
        QVERIFY(station.ui.messages().empty());

        host->closeButton()->click();
        QCOMPARE(frame->model()->rowCount(), 0);  // the list is closed with the window
    }

    // Server mode without function 2: the list is read-only, double-click does nothing;
    // granting the right makes the next window editable.
    void listIsReadOnlyWithoutFunction2()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('100000000001', 'Завод')");
        station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (5, 'clerk', 'Исполнитель')");
        // The user holds function 6 only; without function 2 the window must open read-only.
        station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (50, 5, 6)");
        auto& session = station.dataModule->session();
        // The session is switched after open(), so the window reads server mode and user 5 when it
        // is created.
        session.FIsPersonalMode = false;
        session.FCurrentUserId = 5;
        {
            auto host = ovidat::ui::CreateESNListWindow(nullptr, *station.dataModule);
            auto* frame = frameOf(*host);
            int dialogs = 0;
            // Any attempt to open the unit dialog would raise `dialogs`; the comma expression
            // returns false, as for a cancelled dialog.
            frame->executeAttr = [&dialogs](ovidat::access::ESNRecord&) { return ++dialogs, false; };
            host->show();
            QVERIFY(host->ReadOnly() && frame->IsReadOnly());
            QCOMPARE(frame->model()->rowCount(), 1);
            QVERIFY(!frame->actAdd()->isEnabled());
            QVERIFY(!frame->actEdit()->isEnabled());
            QVERIFY(!frame->actDelete()->isEnabled());
            QVERIFY(frame->actRefresh()->isVisible() && frame->actRefresh()->isEnabled());
            emit frame->grid()->doubleClicked(frame->model()->index(0, 0));
            frame->EditUnit();
            QCOMPARE(dialogs, 0);
            QVERIFY(station.ui.messages().empty());

            // F5 re-reads the list: a unit added elsewhere appears.
            station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('100000000002', 'Фабрика')");
            frame->actRefresh()->trigger();
            QCOMPARE(frame->model()->rowCount(), 2);
            // Re-reading keeps focus on the unit focused before, although a row was added.
            QCOMPARE(frame->focusedCode(), std::string("100000000001"));
        }
        // The first window has already been destroyed at the closing brace; the right counts for
        // the next window created.
        station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (51, 5, 2)");
        auto host = ovidat::ui::CreateESNListWindow(nullptr, *station.dataModule);
        QVERIFY(!host->ReadOnly() && !frameOf(*host)->IsReadOnly());
        QVERIFY(frameOf(*host)->actEdit()->isEnabled());
    }

    // The code takes digits only, at most twelve; OK only with all twelve; the
    // length notice shows while the code is incomplete.
    void unitDialogEnablesOkForTwelveDigits()
    {
        TfrmESNAttr dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Организация (подразделение)"));
        // An empty record leaves the code blank, so OK starts disabled.
        dialog.load({});
        dialog.show();
        QCOMPARE(dialog.codeEdit()->toolTip(), QStringLiteral("Код ОКПО должен состоять из 12 символов"));
        QVERIFY(!dialog.okButton()->isEnabled());
        QVERIFY(dialog.lengthLabel()->isVisible());
        QCOMPARE(dialog.lengthLabel()->text(), QStringLiteral("должен состоять из 12 символов"));

        // Non-digits are dropped: "12ab3-4 5" keeps 12345.
        QTest::keyClicks(dialog.codeEdit(), QStringLiteral("12ab3-4 5"));
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("12345"));
        ovidat::test::saveScreenshot(dialog, "unit-dialog.png");
        QTest::keyClicks(dialog.codeEdit(), QStringLiteral("678901"));
        QCOMPARE(dialog.codeEdit()->text().size(), 11);
        QVERIFY(!dialog.okButton()->isEnabled());
        // 11 digits plus "23": "2" fills the twelfth place and "3" is refused.
        QTest::keyClicks(dialog.codeEdit(), QStringLiteral("23"));
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("123456789012"));
        QVERIFY(dialog.okButton()->isEnabled());
        QVERIFY(!dialog.lengthLabel()->isVisible());
        // Back to 11 digits, OK is disabled again.
        QTest::keyClick(dialog.codeEdit(), Qt::Key_Backspace);
        QVERIFY(!dialog.okButton()->isEnabled());

        // Enter moves on instead of breaking the name's line; the name keeps 255 characters.
        dialog.nameEdit()->setFocus();
        dialog.nameEdit()->insertPlainText(QStringLiteral("Цех"));
        QTest::keyClick(dialog.nameEdit(), Qt::Key_Return);
        QCOMPARE(dialog.nameEdit()->toPlainText(), QStringLiteral("Цех"));
        // 300 characters are cut to the 255-character limit.
        dialog.nameEdit()->setPlainText(QString(300, QChar(u'ж')));
        QCOMPARE(dialog.nameEdit()->toPlainText().size(), 255);
    }

    void unitDialogStoresTheCleanedName()
    {
        TfrmESNAttr dialog;
        // A loaded twelve-digit code enables OK at once.
        dialog.load({"100000000001", "Старое"});
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.nameEdit()->setPlainText(QStringLiteral("ООО  \n  \"Рога\"\nи копыта"));
        const auto record = dialog.edited();
        QCOMPARE(record.CODE_ESN, std::string("100000000001"));
        // The spaced break collapses to one space, while a bare line break is stored as CR LF.
        QCOMPARE(record.NAME, std::string("ООО \"Рога\"\r\nи копыта"));
    }

    void unitListModelKeysRowsByCode()
    {
        ovidat::models::UnitListModel model;
        // The tester checks the model's signals and indexes for consistency while rows are set.
        QAbstractItemModelTester tester(&model);
        model.setUnits({{"100000000001", "Завод"}, {"100000000002", ""}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Наименование организации (подразделения)"));
        QCOMPARE(model.indexOfCode("100000000002").row(), 1);
        QVERIFY(!model.indexOfCode("999999999999").isValid());
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Завод"));
        // A row beyond the two present yields an empty code rather than failing.
        QCOMPARE(model.codeAt(5), std::string());
    }
};

QTEST_MAIN(UnitsWindowTest)
#include "UnitsWindowTest.moc"
