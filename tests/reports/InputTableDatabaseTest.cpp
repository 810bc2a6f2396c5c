/*
 * Runs TInputTable against a database with the real schema, so that ids of new report rows come
 * from the GEN_ROW_REPORT_ID generator through the RowIdSource callback.
 */
#include "DbTestDatabase.h"
#include "InputTableTestSupport.h"
#include "db/Generator.h"
#include "db/Transaction.h"

namespace ovidat::reports::test {
namespace {

// New report rows take their ids from the database generator, as the editor hands it over.
TEST(InputTableDatabase, NewRowsTakeIdsFromTheRowGenerator)
{
    ovidat::test::SchemaDatabase database;
    auto connection = database.connect();
    db::Transaction write(*connection, db::kWriteTransactionParams);
    // The source starts the write transaction on first use, so each id is drawn inside the same
    // transaction that is committed at the end.
    const RowIdSource newRowId = [&write] {
        if (!write.isActive()) write.start();
        return db::nextGeneratorValue(write, "GEN_ROW_REPORT_ID");
    };
    const auto templateDocument =
        templates::TemplateDocument::load(ovidat::test::testDataFolder() / "templates" / "rich.xml");
    ReportData report;
    ovidat::test::ScriptedInteraction ui;
    TInputTable table(report, templateDocument, newRowId, ui);
    table.BuildTable(kIndustryTable);
    // Naming the empty input rows 3 and 4 in turn creates two free rows, each adding a new empty
    // row below it.
    table.SetCellText(3, fldName, "Шоколад");
    table.SetCellText(4, fldName, "Какао");
    table.Save(true);
    const std::int64_t first = table.Record(3).IdRow;
    const std::int64_t second = table.Record(4).IdRow;
    EXPECT_GT(first, 0);
    // The two saved rows draw consecutive ids in record order, and the generator's current value
    // is the second one.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(db::currentGeneratorValue(write, "GEN_ROW_REPORT_ID"), second);
    write.commit();
}

}  // namespace
}  // namespace ovidat::reports::test
