#pragma once

#include <stdexcept>
#include <string>

#include "TempDir.h"
#include "controls/FormulaCompiler.h"
#include "reports/ReportDatasets.h"
#include "templates/TemplateDocument.h"

// Fixtures of the control tests: the sample template (tests/data/controls/template.xml),
// formulas compiled into it, and reports built row by row.
namespace ovidat::controls::test {

// Identifiers of the sample template.
namespace ids {
inline constexpr std::int64_t kTable1 = 7301;  // unit 71, graphs G1 7401, G2 7402, G3 7404, G4 7405, G5 7406 (unit 72)
inline constexpr std::int64_t kTable2 = 7302;  // priority rows; G1 7411 (no unit), G2 7412 (unit 72)
inline constexpr std::int64_t kRow100 = 7501;
inline constexpr std::int64_t kRow110 = 7502;
inline constexpr std::int64_t kFree200 = 7503;
inline constexpr std::int64_t kBlock300 = 7504;  // list 7001, totals not filled
inline constexpr std::int64_t kBlock400 = 7505;  // list 7001, totals filled
inline constexpr std::int64_t kBlock500 = 7511;  // table 2
inline constexpr std::int64_t kRow510 = 7512;    // table 2, unit 73
inline constexpr std::int64_t kList = 7001;
inline constexpr std::int64_t kA = 7101;  // complete total
inline constexpr std::int64_t kA1 = 7102;
inline constexpr std::int64_t kA2 = 7103;
inline constexpr std::int64_t kA11 = 7104;
inline constexpr std::int64_t kA12 = 7105;
inline constexpr std::int64_t kB = 7106;
inline constexpr std::int64_t kB1 = 7107;
inline constexpr std::int64_t kRubles = 71;
inline constexpr std::int64_t kDollars = 72;
inline constexpr std::int64_t kTonnes = 73;
inline constexpr std::int64_t kKilograms = 74;
inline constexpr std::int64_t kRegion01 = 7901;
inline constexpr std::int64_t kRegion02 = 7902;
}  // namespace ids

inline std::filesystem::path controlData(const std::string& name)
{
    return ovidat::test::testDataFolder() / "controls" / name;
}

inline templates::TemplateDocument sampleTemplate()
{
    return templates::TemplateDocument::load(controlData("template.xml"));
}

// The sample template with the formulas of `source` compiled into it.
inline templates::TemplateDocument templateWith(const std::string& source)
{
    const templates::TemplateDocument bare = sampleTemplate();
    const FormulaCompiler compiler(bare);
    return templates::TemplateDocument(FormulaCompiler::withFormulas(bare, compiler.compile(source)));
}

// The text of the sample template with `from` replaced by `to` (the text must hold it).
inline std::string templateText(const std::string& from, const std::string& to)
{
    std::string text = ovidat::test::readFile(controlData("template.xml"));
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("the sample template has no " + from);
    text.replace(at, from.size(), to);
    return text;
}

// The sample template changed as templateText does, then the formulas of `source`
// compiled into it.
inline templates::TemplateDocument templateWith(const std::string& source, const std::string& from,
                                                const std::string& to)
{
    const templates::TemplateDocument bare = templates::TemplateDocument::parse(templateText(from, to));
    const FormulaCompiler compiler(bare);
    return templates::TemplateDocument(FormulaCompiler::withFormulas(bare, compiler.compile(source)));
}

// A report built row by row; derived fields come from the template as a loaded report has them.
class TestReport {
public:
    explicit TestReport(const templates::TemplateDocument& templateDocument) : data_(templateDocument.datasets()) {}

    reports::ReportDatasets datasets;

    std::int64_t fixed(std::int64_t idDrow) { return add(idDrow, 1, -1, -1, reports::kNull<std::int32_t>); }
    std::int64_t free(std::int64_t idDrow, std::int32_t number) { return add(idDrow, 2, -1, -1, number); }
    std::int64_t position(std::int64_t idDrow, std::int64_t idRef, std::int64_t unit = -1, std::int32_t number = 1)
    {
        return add(idDrow, 3, idRef, unit, number);
    }
    // A reference-block row stored with TYPE_ROW 5 (reference block of the second kind).
    std::int64_t secondKindPosition(std::int64_t idDrow, std::int64_t idRef, std::int64_t unit, std::int32_t number)
    {
        return add(idDrow, 5, idRef, unit, number);
    }
    void cell(std::int64_t idRowRpt, std::int64_t idDgp, const std::string& value, std::int64_t unit)
    {
        datasets.cells().SetValueGraphCell("", value, unit, idDgp, idRowRpt);
    }

private:
    std::int64_t add(std::int64_t idDrow, std::int16_t type, std::int64_t idRef, std::int64_t unit, std::int32_t number)
    {
        reports::ReportRow row;
        row.ID_ROWRPT = ++lastId_;
        row.ID_DROW = idDrow;
        row.TYPE_ROW = type;
        row.NUMBER_ROW = number;
        if (idRef != -1) row.ID_REF = idRef;
        row.ID_UOM = unit;
        const auto i = data_->rowById.first(idDrow);
        if (i != templates::IdIndex::kNone) {
            const auto& t = data_->descriptionRow[i];
            row.ID_DTABLE = t.ID_DTABLE;
            row.CODE_DROW = t.CODE_DROW;
            if (type == 3 || type == 5) row.ID_REFLST = t.ID_REFLST;
            if (type == 1 && unit == -1 && t.ID_UOM > 0) row.ID_UOM = t.ID_UOM;
        }
        const auto u = data_->uomById.first(row.ID_UOM);
        if (u != templates::IdIndex::kNone) row.NAME_UOM = std::string(data_->uomList[u].NAME_UOM);
        datasets.rows().append(row);
        return row.ID_ROWRPT;
    }

    std::shared_ptr<const templates::TemplateDatasets> data_;
    std::int64_t lastId_ = 1000;
};

}  // namespace ovidat::controls::test
