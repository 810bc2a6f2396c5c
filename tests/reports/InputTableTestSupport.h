#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ScriptedInteraction.h"
#include "TempDir.h"
#include "reports/ReportData.h"
#include "reports/input/InputTable.h"
#include "templates/TemplateDocument.h"

namespace ovidat::reports::test {

// Tables of tests/data/templates/rich.xml.
inline constexpr std::int64_t kIndustryTable = 3301;  // fixed rows, a free block, nested graphs
inline constexpr std::int64_t kProductTable = 3302;   // a reference block split by units
inline constexpr std::int64_t kExportTable = 3303;    // blocks of both kinds, graphs with own units

// An input table over the rich sample template and an open report.
class InputTableFixture : public ::testing::Test {
protected:
    templates::TemplateDocument templateDocument =
        templates::TemplateDocument::load(ovidat::test::testDataFolder() / "templates" / "rich.xml");
    ReportData report;
    std::int64_t nextRowId = 9000;
    ovidat::test::ScriptedInteraction ui;
    TInputTable table{report, templateDocument, [this] { return nextRowId++; }, ui};

    void SetUp() override
    {
        report.LoadReportXMLFromDS(std::nullopt, "<REPORT_ROOT><REPORT><DESCRIPTION/></REPORT></REPORT_ROOT>");
    }

    // Index of the first record with the template row, number and (unless -1) unit.
    int find(std::int64_t idDRow, std::int32_t number, std::int64_t unit = -1) const
    {
        for (int i = 0; i < table.RecordCount(); ++i) {
            const TInputRecord& r = table.Record(i);
            if (r.IdDRow == idDRow && r.Number == number && (unit == -1 || r.IdUOM == unit)) return i;
        }
        return -1;
    }
    int value(int valueIndex) const { return kFirstValueField + valueIndex; }

    // Writes the datasets into the document and reads them back, as closing and reopening does.
    void roundTrip()
    {
        ReportHeader header;
        header.ID_FT = 3101;
        header.ID_P = 20241;
        header.CODE_ESN = "123456789012";
        ReportWriteContext context;
        context.GetNameESNByCode = [](const std::string&) { return std::string("Unit"); };
        report.SaveDataSetToReportXMLDoc(header, TUsers(), context);
        report.LoadReportDataSetsFromXML(templateDocument);
    }

    std::size_t rowsOf(std::int64_t idDRow) const
    {
        std::size_t count = 0;
        const RowsTable& rows = report.datasets().rows();
        for (RowsTable::Position p = 0; p < rows.size(); ++p) count += rows[p].ID_DROW == idDRow;
        return count;
    }
};

}  // namespace ovidat::reports::test
