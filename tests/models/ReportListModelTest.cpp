/*
 * Exercises the report list and report history table models against four fixed report rows and a
 * small dictionary of period and detailing names. Each test loads rows through setReports or
 * setVersions, then reads cells, headers and custom roles, in one test through
 * ColumnFilterProxyModel for sorting and filtering. QAbstractItemModelTester wraps the model in
 * most tests and checks it against the item-model rules on every change, so structural mistakes
 * fail a test even when the explicit comparisons pass. The last boolean passed to setReports and
 * setVersions switches personal mode, which changes which state names are shown.
 */
#include <QAbstractItemModelTester>
#include <QtTest>

#include "models/ColumnFilterProxyModel.h"
#include "models/ReportHistoryModel.h"
#include "models/ReportListModel.h"

using ovidat::models::ColumnFilterProxyModel;
using ovidat::models::ReportHistoryModel;
using ovidat::models::ReportListModel;
using ovidat::reports::ReportVersionRow;
using ovidat::reports::TemplateNames;

namespace {

// Builds a row named after its unit code, changed at 09:05:07 on the given March 2024 day. ID_REF
// is fixed at 501, so every row resolves to the one detailing name registered in names().
ReportVersionRow report(std::int64_t id, const char* unit, std::int64_t period, int state, int day)
{
    ReportVersionRow row;
    row.ID_RPTI = id;
    row.CODE_ESN = unit;
    row.NAME = std::string("Организация ") + unit;
    row.ID_P = period;
    row.ID_REF = 501;
    row.DATE_RPTI = {2024, 3, day, 9, 5, 7, 0};
    row.STATE = state;
    return row;
}

// Periods 1 and 2 have names, but period 9 (used by the fourth row) has none, which is why that
// row's Period cell stays empty.
TemplateNames names()
{
    TemplateNames result;
    result.addPeriod(1, "январь 2024");
    result.addPeriod(2, "февраль 2024");
    result.setDetailingList(50);
    result.addDetailing(501, "Брестская область");
    return result;
}

// The day argument orders the change times: id 1 on the 20th, id 3 on the 11th, id 2 on the 3rd,
// id 4 on the 1st. States 0, 2, 2 and 5 give three distinct groups when grouping by State.
const std::vector<ReportVersionRow> kRows = {report(1, "100000000001", 1, 0, 20), report(2, "100000000002", 2, 2, 3),
                                             report(3, "100000000003", 1, 2, 11), report(4, "100000000004", 9, 5, 1)};

}  // namespace

class ReportListModelTest : public QObject {
    Q_OBJECT

private slots:
    void cellsAndLookups()
    {
        ReportListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReports(kRows, names(), false);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.headerData(ReportListModel::Name, Qt::Horizontal).toString(),
                 QStringLiteral("Наименование организации (подразделения)"));
        QCOMPARE(model.index(0, ReportListModel::Period).data().toString(), QStringLiteral("январь 2024"));
        QCOMPARE(model.index(3, ReportListModel::Period).data().toString(), QString());  // unknown period
        QCOMPARE(model.index(0, ReportListModel::Detailing).data().toString(), QStringLiteral("Брестская область"));
        // The timestamp shows as dd.MM.yyyy hh:mm:ss. These rows have no DATE_SEND, so their Sent
        // cell is empty.
        QCOMPARE(model.index(0, ReportListModel::Changed).data().toString(), QStringLiteral("20.03.2024 09:05:07"));
        QCOMPARE(model.index(0, ReportListModel::Sent).data().toString(), QString());
        QCOMPARE(model.index(1, ReportListModel::State).data().toString(), QStringLiteral("Согласован"));
        // indexOfReport searches by ID_RPTI: id 3 resolves to row 2, and an unknown id resolves to
        // an invalid index.
        QCOMPARE(model.indexOfReport(3).row(), 2);
        QVERIFY(!model.indexOfReport(99).isValid());

        // Personal mode does not list the coordination states.
        model.setReports(kRows, names(), true);
        QCOMPARE(model.index(1, ReportListModel::State).data().toString(), QString());
        // State 5 keeps its name in personal mode, unlike state 2 above.
        QCOMPARE(model.index(3, ReportListModel::State).data().toString(), QStringLiteral("Не принят"));
    }

    // Time stamps sort as time, not as text (03.03 after 20.02 though "03" < "20").
    void sortsByTimeAndFilters()
    {
        ReportListModel model;
        ColumnFilterProxyModel proxy;
        // The proxy sorts by SortRole rather than by display text, which lets the Changed column
        // order by time.
        proxy.setSortRole(ReportListModel::SortRole);
        proxy.setSourceModel(&model);
        model.setReports(kRows, names(), false);
        // Descending by change time gives ids 1, 3, 2, 4 (days 20, 11, 3, 1).
        proxy.sort(ReportListModel::Changed, Qt::DescendingOrder);
        QCOMPARE(proxy.index(0, 0).data(ReportListModel::IdRole).toLongLong(), 1);
        QCOMPARE(proxy.index(1, 0).data(ReportListModel::IdRole).toLongLong(), 3);
        QCOMPARE(proxy.index(3, 0).data(ReportListModel::IdRole).toLongLong(), 4);
        // The filter ignores case: ЯНВАРЬ keeps ids 1 and 3, the two rows in period 1.
        proxy.setColumnFilter(ReportListModel::Period, QStringLiteral("ЯНВАРЬ"));
        QCOMPARE(proxy.rowCount(), 2);
    }

    void groupingByAColumn()
    {
        ReportListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReports(kRows, names(), false);
        // Each distinct state becomes a top-level group row (0, 2, 5), and the reports become its
        // children.
        model.setGroupColumn(ReportListModel::State);
        QCOMPARE(model.rowCount(), 3);  // states 0, 2, 5
        const QModelIndex agreed = model.index(1, 0);
        QVERIFY(model.data(agreed, ReportListModel::GroupRole).toBool());
        QCOMPARE(model.rowCount(agreed), 2);
        // A group row carries no report, so reportAt returns null. Its second child is id 3, after
        // id 2.
        QVERIFY(model.reportAt(agreed) == nullptr);
        QCOMPARE(model.reportAt(model.index(1, 0, agreed))->ID_RPTI, 3);
        // indexOfReport also works while grouped and returns the child index under its group.
        const QModelIndex found = model.indexOfReport(3);
        QCOMPARE(found.parent(), agreed);
        QCOMPARE(found.row(), 1);
        // Rows can be replaced while grouped.
        model.setReports({kRows[0]}, names(), false);
        QCOMPARE(model.rowCount(), 1);
        // -1 turns grouping off, and the remaining report becomes a top-level row again.
        model.setGroupColumn(-1);
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.index(0, 0).parent().isValid());
    }

    void historyVersions()
    {
        ReportHistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Both versions share ID_RPTI 1 and differ in state, day, comment and send time. The
        // newest is passed first and stays in row 0.
        auto newest = report(1, "100000000001", 1, 3, 20);
        newest.COMMENT_RPTI = "исправлено";
        newest.DATE_SEND = ovidat::db::DbTimestamp{2024, 3, 21, 8, 0, 0, 0};
        model.setVersions({newest, report(1, "100000000001", 1, 1, 2)}, names(), true);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(ReportHistoryModel::Version, Qt::Horizontal).toString(), QStringLiteral("Версия от"));
        // State 3 is named even in personal mode, while state 1 in row 1 is not.
        QCOMPARE(model.index(0, ReportHistoryModel::State).data().toString(), QStringLiteral("Отправлен"));
        QCOMPARE(model.index(0, ReportHistoryModel::Comment).data().toString(), QStringLiteral("исправлено"));
        QCOMPARE(model.index(0, ReportHistoryModel::Sent).data().toString(), QStringLiteral("21.03.2024 08:00:00"));
        QCOMPARE(model.index(1, ReportHistoryModel::State).data().toString(), QString());  // personal mode
        QCOMPARE(model.index(1, ReportHistoryModel::Detailing).data().toString(), QStringLiteral("Брестская область"));
    }
};

QTEST_MAIN(ReportListModelTest)
#include "ReportListModelTest.moc"
