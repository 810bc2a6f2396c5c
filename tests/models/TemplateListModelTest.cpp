/*
 * Tests the template list at three levels: TemplateListModel built from in-memory items, that
 * model seen through ColumnFilterProxyModel, and TemplateList filled from a schema database. The
 * model is either flat or grouped by form index. Several tests switch the same model between the
 * two modes to check that lookups, parent links and proxy filtering follow the change.
 * QAbstractItemModelTester watches the model or proxy where used, so each reset is also checked
 * against the item-model rules.
 */
#include <QAbstractItemModelTester>
#include <QtTest>

#include "DbTestDatabase.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/ColumnFilterProxyModel.h"
#include "models/TemplateListModel.h"
#include "reports/TemplateList.h"

using ovidat::models::ColumnFilterProxyModel;
using ovidat::models::TemplateListModel;
using ovidat::reports::TemplateList;
using ovidat::reports::TemplateListItem;
using ovidat::reports::TemplateStatus;

namespace {

// Only the id, form index, template index and name vary between items. The period type is the same
// for all.
TemplateListItem item(std::int64_t id, const char* indexTemplate, const char* indexFT, const char* name)
{
    TemplateListItem result;
    result.ID_FT = id;
    result.INDEX_TEMPLATE = indexTemplate;
    result.INDEX_FT = indexFT;
    result.NAME_FT = name;
    result.PERIOD_NAME = "Месяц";
    return result;
}

// Two items share form index 1-т, so grouping yields two groups: 1-т holding ids 11 and 13, and
// 12-ф holding id 12.
const std::vector<TemplateListItem> kItems = {
    item(11, "1-т", "1-т 2024", "Труд"),
    item(12, "12-ф", "12-ф 2024", "Финансы"),
    item(13, "1-т", "1-т 2025", "Труд (новый)"),
};

}  // namespace

class TemplateListModelTest : public QObject {
    Q_OBJECT

private slots:
    void flatAndGroupedTreesAreConsistent()
    {
        TemplateListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The second argument lists withdrawn template ids. Only 13 is listed, so WithdrawnRole is
        // true for row 2 and false for the others.
        model.setTemplates(kItems, {13});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1, TemplateListModel::NameFT).data().toString(), QStringLiteral("Финансы"));
        QCOMPARE(model.index(2, 0).data(TemplateListModel::WithdrawnRole).toBool(), true);
        QCOMPARE(model.index(0, 0).data(TemplateListModel::WithdrawnRole).toBool(), false);

        // After grouping, 1-т is top-level row 0 and 12-ф is row 1, each with its items as
        // children.
        model.setGrouped(true);
        QCOMPARE(model.rowCount(), 2);  // "1-т" and "12-ф"
        const QModelIndex labour = model.index(0, 0);
        QVERIFY(labour.data(TemplateListModel::GroupRole).toBool());
        QCOMPARE(model.rowCount(labour), 2);
        // A group row shows its form index and child count in the IndexFT column, while a child
        // shows its own template index.
        QCOMPARE(model.index(0, TemplateListModel::IndexFT).data().toString(), QStringLiteral("1-т (2)"));
        QCOMPARE(model.index(1, TemplateListModel::IndexFT, labour).data().toString(), QStringLiteral("1-т 2025"));
        // The parent of a child in any column is the group's column-0 index.
        QCOMPARE(model.parent(model.index(1, 2, labour)), labour);
        // indexOfTemplate also searches grouped children, finding 12 under the second group.
        const QModelIndex found = model.indexOfTemplate(12);
        QCOMPARE(found.parent().row(), 1);
        QCOMPARE(found.data(TemplateListModel::IdRole).toLongLong(), 12);

        model.setGrouped(false);
        // Back in flat mode, id 13 is again the third top-level row.
        QCOMPARE(model.indexOfTemplate(13).row(), 2);
        QVERIFY(!model.indexOfTemplate(99).isValid());
    }

    void headersNameTheColumns()
    {
        TemplateListModel model;
        const QStringList expected = {QStringLiteral("Индекс формы"), QStringLiteral("Индекс макета"),
                                      QStringLiteral("Наименование"), QStringLiteral("Тип периода")};
        for (int column = 0; column < expected.size(); ++column) {
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), expected[column]);
        }
    }

    void filterRowMatchesEveryColumnIgnoringCase()
    {
        TemplateListModel model;
        model.setTemplates(kItems, {});
        ColumnFilterProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&model);
        // A filter matches a substring regardless of case: ТРУД matches both Труд and Труд
        // (новый).
        proxy.setColumnFilter(TemplateListModel::NameFT, QStringLiteral("ТРУД"));
        QCOMPARE(proxy.rowCount(), 2);
        // Filters on several columns combine, so only id 13, which matches both, remains.
        proxy.setColumnFilter(TemplateListModel::IndexFT, QStringLiteral("2025"));
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(proxy.index(0, 0).data(TemplateListModel::IdRole).toLongLong(), 13);

        // Grouped: a group stays through its matching templates only.
        model.setGrouped(true);
        // When grouped, only the 1-т group survives, and it keeps just its one matching child.
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(proxy.rowCount(proxy.index(0, 0)), 1);
        // An empty string drops that column's filter. A text matching nothing then removes every
        // group.
        proxy.setColumnFilter(TemplateListModel::IndexFT, QString());
        proxy.setColumnFilter(TemplateListModel::NameFT, QStringLiteral("нет такого"));
        QCOMPARE(proxy.rowCount(), 0);
        // clearFilters removes every column filter, restoring both groups.
        proxy.clearFilters();
        QCOMPARE(proxy.rowCount(), 2);
    }

    // The list of a real database: the seed row is never listed, the loading state
    // follows the XML column, and the position survives a refresh only while listed.
    void templateListReadsTheDatabase()
    {
        // Rows are inserted and committed in a write transaction, and then a separate read
        // transaction lists them.
        ovidat::test::SchemaDatabase database;
        auto connection = database.connect();
        {
            ovidat::db::Transaction write(*connection, ovidat::db::kWriteTransactionParams);
            write.start();
            ovidat::db::Statement insert(write,
                                         "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, PERIOD_NAME, XML, "
                                         "INDEX_TEMPLATE, ID_REFLST, FT_VERSION) VALUES (:ID, :IDX, :NAME, :PERIOD, "
                                         ":XML, :FORM, :REFLST, :VER)");
            insert.setInt64("ID", 21).setText("IDX", "1-т 2024").setText("NAME", "Труд").setText("PERIOD", "Месяц");
            // Template 21 gets XML content, a version and a null ID_REFLST. Template 22 gets
            // neither XML nor a period type.
            insert.setBlob("XML", "<TEMPLATE_ROOT/>").setText("FORM", "1-т").setNull("REFLST").setInt64("VER", 3);
            insert.execute();
            ovidat::db::Statement second(write, "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, ID_REFLST) "
                                                "VALUES (22, '12-ф', 'Финансы', 77)");
            second.execute();
            write.commit();
        }
        ovidat::db::Transaction read(*connection, ovidat::db::kReadTransactionParams);
        read.start();
        TemplateList list;
        list.RefreshLocalFTList(read, false);
        QCOMPARE(list.items().size(), std::size_t{2});
        const auto* labour = list.find(21);
        QVERIFY(labour != nullptr);
        // A row with XML comes back Loaded and a row without it comes back Listed. The null
        // ID_REFLST reads back as -1.
        QCOMPARE(labour->status, TemplateStatus::Loaded);
        QCOMPARE(labour->FT_VERSION, 3);
        QCOMPARE(labour->ID_REFLST, std::int64_t{-1});
        QCOMPARE(list.find(22)->status, TemplateStatus::Listed);
        QCOMPARE(list.find(22)->ID_REFLST, std::int64_t{77});
        QVERIFY(list.find(-1) == nullptr);
        // LoadedFTByID is true only for a listed id whose status is Loaded. It is false for an
        // unlisted id such as -1.
        QVERIFY(list.LoadedFTByID(21));
        QVERIFY(!list.LoadedFTByID(22));
        QVERIFY(!list.LoadedFTByID(-1));

        // locate makes 22 current. A refresh with true keeps the current id, while one with false
        // moves it to the first item.
        QVERIFY(list.locate(22));
        list.RefreshLocalFTList(read, true);
        QCOMPARE(list.currentId(), std::int64_t{22});
        list.RefreshLocalFTList(read, false);
        QCOMPARE(list.currentId(), list.items().front().ID_FT);
        // locate fails for an unlisted id, and clear resets the current id to -1.
        QVERIFY(!list.locate(-1));
        list.clear();
        QCOMPARE(list.currentId(), std::int64_t{-1});
    }
};

QTEST_GUILESS_MAIN(TemplateListModelTest)
#include "TemplateListModelTest.moc"
