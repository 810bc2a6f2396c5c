/*
 * Tests InputTableModel over a TInputTable for a report on the rich sample template. buildTable
 * selects a table of the template by id: 3301 has typed rows and value columns, and 3302 has rows
 * where a position is picked and split into unit records. The tests check columns, roles and flags
 * taken from the core table, and edits that add rows or are rejected. They also check that errors
 * raised while posting an edit reach the error handler instead of leaving setData.
 */
#include <QAbstractItemModelTester>
#include <QtTest>

#include "ScriptedInteraction.h"
#include "TempDir.h"
#include "common/Errors.h"
#include "models/InputTableModel.h"
#include "reports/ReportData.h"
#include "templates/TemplateDocument.h"

using ovidat::models::InputTableModel;
using ovidat::reports::kFirstValueField;
using ovidat::reports::TEditStatus;
using ovidat::reports::TInputTable;

// A report over the rich sample template, its input table and the model.
struct ModelFixture {
    // Members are built in declaration order: table needs report, templateDocument, the id source
    // and ui, model needs table, and the tester watches the model from the moment it is made.
    ovidat::templates::TemplateDocument templateDocument =
        ovidat::templates::TemplateDocument::load(ovidat::test::testDataFolder() / "templates" / "rich.xml");
    ovidat::reports::ReportData report;
    // The id source returns 500, 501 and so on. It reads idsFail at each call, so a test can
    // switch failures on and off after construction.
    std::int64_t nextRowId = 500;
    bool idsFail = false;  // the identifier source fails as a lost database connection does
    ovidat::test::ScriptedInteraction ui;
    TInputTable table{report, templateDocument,
                      [this] {
                          if (idsFail) throw ovidat::Error("соединение с базой данных потеряно");
                          return nextRowId++;
                      },
                      ui};
    InputTableModel model{table};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

class InputTableModelTest : public QObject {
    Q_OBJECT
private slots:
    void columnsRowsAndRolesComeFromTheCoreTable()
    {
        ModelFixture f;
        // Table 3301 has 4 rows and 5 value columns after the kFirstValueField fixed fields. Its
        // first value column is headed "1" with the period as tooltip, and column 3 is hidden.
        f.model.buildTable(3301);
        QCOMPARE(f.model.rowCount(), 4);
        QCOMPARE(f.model.columnCount(), kFirstValueField + 5);
        QCOMPARE(f.model.headerData(kFirstValueField, Qt::Horizontal).toString(), QString("1"));
        QCOMPARE(f.model.headerData(kFirstValueField, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("За отчетный период"));
        QVERIFY(f.model.hiddenColumns().contains(3));
        QVERIFY(!f.model.hiddenColumns().contains(0));
        QCOMPARE(f.model.data(f.model.index(1, 2)).toString(), QString("110"));
        QVERIFY(f.model.flags(f.model.index(0, kFirstValueField)) & Qt::ItemIsEditable);
        QVERIFY(!(f.model.flags(f.model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(f.model.data(f.model.index(2, 1), InputTableModel::HeaderLineRole).toBool());
        QVERIFY(f.model.data(f.model.index(0, kFirstValueField + 3), InputTableModel::DeadCellRole).toBool());
        QVERIFY(f.model.data(f.model.index(0, kFirstValueField + 3), InputTableModel::ReadOnlyCellRole).toBool());
        QCOMPARE(f.model.data(f.model.index(0, kFirstValueField + 4), InputTableModel::FormatRole).toString(),
                 QString("-12.1"));
        QCOMPARE(f.model.data(f.model.index(0, kFirstValueField), Qt::DisplayRole).toString(), QString("0"));
    }

    void editsAddRowsAndRejectBadValues()
    {
        ModelFixture f;
        f.model.buildTable(3301);
        QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
        // Typing a name into the last row adds a new row, 4 to 5, which the model reports as one
        // reset.
        QVERIFY(f.model.setData(f.model.index(3, 1), QString("Шоколад")));
        QCOMPARE(f.model.rowCount(), 5);
        QCOMPARE(reset.count(), 1);
        // "1.25" is refused for the first value column. The refusal is recorded as Rejected and
        // shown once through ui. "1234.5" is then accepted with a single dataChanged and displayed
        // with a no-break space as thousands separator.
        QVERIFY(!f.model.setData(f.model.index(0, kFirstValueField), QString("1.25")));
        QCOMPARE(f.model.lastEditStatus(), TEditStatus::Rejected);
        QCOMPARE(f.ui.messages().size(), std::size_t(1));
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        QVERIFY(f.model.setData(f.model.index(0, kFirstValueField), QString("1234.5")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.model.data(f.model.index(0, kFirstValueField)).toString(), QString("1\u00A0234.5"));
    }

    void pickedPositionsSplitIntoUnitRecords()
    {
        ModelFixture f;
        f.model.buildTable(3302);
        // In table 3302 an EditRole of -1 in column 1 is the value of a row with no position
        // picked yet.
        QCOMPARE(f.model.data(f.model.index(1, 1), Qt::EditRole).toLongLong(), qlonglong(-1));
        // Picking position 3102 grows the table from 2 to 4 rows. The added row shows the unit's
        // name, starts a merge in column 1, and is marked as a reference cell. Deleting row 1
        // returns the table to 2 rows.
        QVERIFY(f.model.setData(f.model.index(1, 1), QVariant::fromValue<qlonglong>(3102)));
        QCOMPARE(f.model.rowCount(), 4);
        QCOMPARE(f.model.data(f.model.index(2, 3)).toString(), QString("тысяча литров"));
        QCOMPARE(f.model.data(f.model.index(2, 1), InputTableModel::MergeFirstRole).toInt(), 1);
        QVERIFY(f.model.data(f.model.index(2, 1), InputTableModel::ReferenceCellRole).toBool());
        QVERIFY(f.model.deleteRow(1, false));
        QCOMPARE(f.model.rowCount(), 2);
    }

    // An error while an edit is posted (picking a position needs a new row identifier from
    // the database) never leaves setData: it goes to the error handler, the edit counts
    // as rejected and the records stay as they were.
    void errorsOfAnEditGoToTheHandler()
    {
        ModelFixture f;
        f.model.buildTable(3302);
        // From here each new row id throws the database error. The default handling shows its text
        // through ui, the edit is Rejected, and the table keeps its 2 rows.
        f.idsFail = true;
        QVERIFY(!f.model.setData(f.model.index(1, 1), QVariant::fromValue<qlonglong>(3102)));
        QCOMPARE(f.model.lastEditStatus(), TEditStatus::Rejected);
        QCOMPARE(f.ui.messages().back().text, ovidat::platform::messageBoxText("соединение с базой данных потеряно"));
        QCOMPARE(f.model.rowCount(), 2);
        int handled = 0;
        // An installed handler is called once for the same failing edit.
        f.model.setErrorHandler([&handled] { ++handled; });
        QVERIFY(!f.model.setData(f.model.index(1, 1), QVariant::fromValue<qlonglong>(3102)));
        QCOMPARE(handled, 1);
        // With ids available again, the same edit that failed twice now succeeds and adds the two
        // rows.
        f.idsFail = false;
        QVERIFY(f.model.setData(f.model.index(1, 1), QVariant::fromValue<qlonglong>(3102)));
        QCOMPARE(f.model.rowCount(), 4);
    }
};

QTEST_GUILESS_MAIN(InputTableModelTest)
#include "InputTableModelTest.moc"
