/*
 * Checks report rows against the template's references through CheckReportReferencePositions and
 * through the detailing-position check of TemplateReferences. RowList stands in for a report as a
 * fixed list of rows, and blockRow builds reference-block rows of the rich sample. Each check
 * returns false for a row that does not fit, or throws TemplateChangedError with a fixed message
 * when asked to raise. TemplateReferences has no detailing list to check against until it loads a
 * document.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TemplateSamples.h"
#include "templates/TemplateReferences.h"

namespace ovidat::templates {
namespace {

using test::sampleTemplate;

// Report rows as a plain list.
class RowList : public IReportRowSource {
public:
    // Copies the rows; row() uses at(), so an index past the end throws instead of reading out of
    // range.
    RowList(std::initializer_list<ReportRowInfo> rows) : rows_(rows) {}
    std::size_t rowCount() const override { return rows_.size(); }
    ReportRowInfo row(std::size_t index) const override { return rows_.at(index); }

private:
    std::vector<ReportRowInfo> rows_;
};

// A reference-block row of the rich sample: table, template row, position, unit.
ReportRowInfo blockRow(std::int64_t table, std::int64_t row, std::int64_t ref, std::int64_t uom, int type = 3)
{
    // The first field is fixed at 100, and the rest follow as row, table, type, position and unit,
    // with type 3 unless another is given.
    return {100, row, table, type, ref, uom};
}

struct CheckCase {
    const char* what;
    ReportRowInfo row;
    bool fits;
};

TEST(TemplateReferencesTest, ReportRowsAgainstTheReferences)
{
    const auto document = sampleTemplate("rich.xml");
    const CheckCase cases[] = {
        {"position and allowed unit", blockRow(3302, 3511, 3102, 12), true},
        {"second kind stored as 5", blockRow(3302, 3511, 3102, 11, 5), true},
        {"deleted position", blockRow(3302, 3511, 3999, 11), false},
        {"position of another list", blockRow(3302, 3511, 3203, -1), false},
        {"unit not allowed, graphs without unit", blockRow(3302, 3511, 3102, 13), false},
        {"no unit but the position has units", blockRow(3302, 3511, 3105, -1), false},
        {"no unit and none allowed", blockRow(3302, 3511, 3104, -1), true},
        {"graphs all carry units: unit list not checked", blockRow(3303, 3531, 3201, 11), true},
        {"not a priority-row table: existence is enough", {100, 3511, 3301, 3, 3102, 99}, true},
        {"missing position in plain table", {100, 3511, 3301, 3, 3999, -1}, false},
        {"fixed rows are not checked", blockRow(3302, 3511, 3999, 11, 1), true},
        {"rows of unknown template rows are not checked", blockRow(3302, 7777, 3999, 11), true},
        {"reference row without position", blockRow(3302, 3511, -1, -1), false},
    };
    // Each case is checked on its own and without raising, so one failing row cannot hide another.
    for (const auto& c : cases)
        EXPECT_EQ(CheckReportReferencePositions(false, document, RowList{c.row}), c.fits) << c.what;
}

TEST(TemplateReferencesTest, FirstFailingRowRaisesWhenAsked)
{
    const auto document = sampleTemplate("rich.xml");
    // Position 3299 is not among the sample's positions, so the middle row fails while the rows on
    // either side fit.
    const RowList rows{blockRow(3302, 3511, 3102, 11), blockRow(3303, 3532, 3299, 11), blockRow(3302, 3511, 3103, 11)};
    EXPECT_FALSE(CheckReportReferencePositions(false, document, rows));
    try {
        CheckReportReferencePositions(true, document, rows);
        FAIL() << "no error";
    } catch (const TemplateChangedError& error) {
        EXPECT_STREQ(error.what(),
                     "В справочниках макета произошли изменения,\r\nзатрагивающие данные сформированного отчета.\r\n"
                     "Необходимо внести соответствующие корректировки в отчет.\r\n"
                     "За дополнительной информацией обратитесь к руководству пользователя.");
    }
    // With no rows there is nothing to fail, even when raising is asked for.
    EXPECT_TRUE(CheckReportReferencePositions(true, document, RowList{}));
}

TEST(TemplateReferencesTest, DetailingPosition)
{
    const auto document = sampleTemplate("detailing.xml");
    TemplateReferences holders;
    EXPECT_TRUE(holders.CheckDetailingPosition(true, 2101)) << "nothing loaded: no detailing list";
    holders.LoadTemplateReferences(&document, nullptr);
    EXPECT_EQ(holders.FDetailingReference().IdRefLst(), 2001);
    // Loading also opens the period type, which here has four periods.
    EXPECT_EQ(holders.FPeriodType().Period().recordCount(), 4u);
    EXPECT_TRUE(holders.CheckDetailingPosition(false, 2105));
    EXPECT_FALSE(holders.CheckDetailingPosition(false, 2100)) << "position of complete total";
    EXPECT_FALSE(holders.CheckDetailingPosition(false, 9999));
    try {
        holders.CheckDetailingPosition(true, 2100);
        FAIL() << "no error";
    } catch (const TemplateChangedError& error) {
        EXPECT_STREQ(error.what(),
                     "В справочниках макета произошли изменения, в связи с чем\r\nуказанная позиция детализации "
                     "отчета стала недействительной.\r\nДля изменения позиции детализации перейдите к "
                     "редактированию отчета.");
    }

    const auto withoutDetailing = sampleTemplate("rich.xml");
    holders.LoadTemplateReferences(&withoutDetailing, nullptr);
    EXPECT_TRUE(holders.CheckDetailingPosition(true, 9999)) << "a template without detailing list always passes";
    EXPECT_EQ(holders.FPeriodType().NAME_PT(), "Квартальная");
    // Loading a null document leaves both the period type and the detailing reference inactive.
    holders.LoadTemplateReferences(nullptr, nullptr);
    EXPECT_FALSE(holders.FPeriodType().active());
    EXPECT_FALSE(holders.FDetailingReference().active());
}

}  // namespace
}  // namespace ovidat::templates
