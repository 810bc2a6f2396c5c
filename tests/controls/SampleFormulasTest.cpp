/*
 * Ties the sample template files together. Compiling rich-formulas.txt into rich.xml must
 * reproduce rich-with-formulas.xml exactly. That compiled template must also run every check over
 * a report whose only row holds zeros, and the resulting protocol must pass.
 */
#include <gtest/gtest.h>

#include "ControlSamples.h"
#include "controls/ControlRun.h"
#include "controls/FormulaCompiler.h"

namespace ovidat::controls {
namespace {

std::filesystem::path templateData(const std::string& name)
{
    return ovidat::test::testDataFolder() / "templates" / name;
}

// rich-with-formulas.xml is rich.xml with the formulas of rich-formulas.txt compiled in.
TEST(SampleFormulas, TheSampleTemplateCarriesItsCompiledFormulas)
{
    const auto bare = templates::TemplateDocument::load(templateData("rich.xml"));
    const FormulaCompiler compiler(bare);
    const auto compiled = FormulaCompiler::withFormulas(
        bare, compiler.compile(ovidat::test::readFile(templateData("rich-formulas.txt"))));
    // Compared as pretty-printed text, so any difference between compiler output and the saved
    // file fails as a text diff.
    EXPECT_EQ(compiled.toString(true), ovidat::test::readFile(templateData("rich-with-formulas.xml")));
}

TEST(SampleFormulas, EveryKindRunsOverAnEmptyReport)
{
    const auto templateDocument = templates::TemplateDocument::load(templateData("rich-with-formulas.xml"));
    TFormulaList list(false);
    list.OpenDataPacket(templateDocument);
    TControlLevelList levels;
    list.FillControlLevelList(levels);
    // Levels 1 and 2 are the ones the sample formulas declare, and all of them are run below.
    EXPECT_EQ(levels, TControlLevelList({1, 2}));

    test::TestReport report(templateDocument);
    report.fixed(3501);  // row 100 of table 1
    reports::GraphCellIndex index;
    ReferenceBranchCache branches;
    ControlRun run(templateDocument, report.datasets.rows(), report.datasets.cells(), index, branches,
                   {-1, {2024, 4, 1, 0, 0, 0, 0}, "123456789012", 20241});
    common::XmlDocument protocol;
    EXPECT_TRUE(run.SaveProtocolToXML(protocol, levels, true));  // every check holds for zeros
    EXPECT_EQ(common::XmlNode(protocol.root()).attribute("Name", ""),
              "Протокол контроля по форме «1-п (натура)» за I квартал 2024");
}

}  // namespace
}  // namespace ovidat::controls
