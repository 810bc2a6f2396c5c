/*
 * Tests the two access models with QAbstractItemModelTester attached, so every change is also
 * checked against Qt's model rules and reported through QtTest. The rights tree is built by
 * BuildRightsTree from UserRightRow rows, grouped under role names with functions as children. It
 * is addressed both by QModelIndex and by RightsNodePath, and the mapping must hold after setTree
 * replaces the tree. The record table shows a UserListTable with an id kept apart from its visible
 * columns.
 */
#include <QAbstractItemModelTester>
#include <QtTest>

#include "access/AccessWindowRules.h"
#include "access/RightsTree.h"
#include "models/RecordTableModel.h"
#include "models/RightsTreeModel.h"

using ovidat::access::BuildRightsTree;
using ovidat::access::RightsNodePath;
using ovidat::access::UserRightRow;
using ovidat::models::RecordTableModel;
using ovidat::models::RightsTreeModel;

class AccessModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Groups with their functions; paths and indexes map both ways, also after a rebuild.
    void rightsTreeShape()
    {
        RightsTreeModel model;
        // The tester is attached before setTree, so it also watches the reset that a rebuild
        // causes.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The four rows fall into three groups in order of first appearance: "<Нет роли>" with two
        // functions, "Согласующий" with one, and "Пустая роль". The last group's row has an empty
        // name and function -1, so its group has no children. The asserts show the first field as
        // the right id and the fourth as the function id.
        const std::vector<UserRightRow> rows{{1, 5, -1, 1, "Администрирование прав", "<Нет роли>"},
                                             {2, 5, -1, 4, "Удаление макета", "<Нет роли>"},
                                             {3, 5, 20, 7, "Переход к согласованию", "Согласующий"},
                                             {4, 5, 21, -1, "", "Пустая роль"}};
        model.setTree(BuildRightsTree(rows));
        QCOMPARE(model.rowCount(), 3);
        const QModelIndex noRole = model.index(0, 0);
        QCOMPARE(noRole.data().toString(), QStringLiteral("<Нет роли>"));
        QCOMPARE(model.rowCount(noRole), 2);
        QVERIFY(noRole.data(RightsTreeModel::GroupRole).toBool());
        const QModelIndex deleteTemplate = model.index(1, 0, noRole);
        QCOMPARE(deleteTemplate.data().toString(), QStringLiteral("Удаление макета"));
        QCOMPARE(deleteTemplate.data(RightsTreeModel::FunctionIdRole).toLongLong(), 4);
        QCOMPARE(deleteTemplate.data(RightsTreeModel::RightIdRole).toLongLong(), 2);
        QCOMPARE(model.parent(deleteTemplate), noRole);
        const QModelIndex role = model.index(1, 0);
        QCOMPARE(model.index(0, 0, role).data(RightsTreeModel::RightIdRole).toLongLong(), 3);
        QCOMPARE(model.rowCount(model.index(2, 0)), 0);

        // A path is {group row, child row}; {1, -1} names the group itself. A child row past the
        // end, or an empty path, gives an invalid index.
        QCOMPARE(model.pathOf(deleteTemplate), (RightsNodePath{0, 1}));
        QCOMPARE(model.indexOf({0, 1}), deleteTemplate);
        QCOMPARE(model.indexOf({1, -1}), role);
        QVERIFY(!model.indexOf({1, 5}).isValid());
        QVERIFY(!model.indexOf({}).isValid());

        // After a rebuild with one row, a path valid in the old tree must no longer resolve.
        model.setTree(BuildRightsTree({rows[0]}));
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.indexOf({0, 1}).isValid());
    }

    void recordTable()
    {
        RecordTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each row has seven fields but the model shows six columns. The first field is the id,
        // which is read through IdRole (8 for petrov) and is not a column.
        model.setTable(ovidat::access::UserListTable(
            {{3, "ivanov", "Иванов", "", "", "", ""}, {8, "petrov", "Петров", "", "", "", "p@x.by"}}));
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Эл. адрес"));
        QCOMPARE(model.index(1, 5).data().toString(), QStringLiteral("p@x.by"));
        QCOMPARE(model.index(1, 0).data(RecordTableModel::IdRole).toLongLong(), 8);
        // rowOf maps an id to its row and gives -1 for an unknown id. idAt gives -1 for row 7,
        // which is past the two rows.
        QCOMPARE(model.rowOf(8), 1);
        QCOMPARE(model.rowOf(9), -1);
        QCOMPARE(model.idAt(7), std::int64_t{-1});
        // An empty table leaves no columns as well as no rows.
        model.setTable({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }
};

QTEST_MAIN(AccessModelsTest)
#include "AccessModelsTest.moc"
