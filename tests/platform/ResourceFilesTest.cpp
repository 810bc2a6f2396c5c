/*
 * Checks how built-in text resources are copied into working folders under a root. Each call
 * resolves a resource by name through a lookup function and places it at
 * <folder>/<name>.<extension>, rewriting an existing file only when its size differs. Failures
 * surface as FileCreateError, whose text names the resource and the cause. LayOutWorkingFiles
 * walks a table of such files in order, stops at the first failure and reports it once through the
 * user interaction. The fixture supplies a temporary folder and an editable map of resources, so
 * each test can add or remove one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <map>

#include "ScriptedInteraction.h"
#include "TempDir.h"
#include "platform/ResourceFiles.h"
#include "common/Errors.h"
#include "common/Resources.h"

namespace ovidat::platform {
namespace {

class ResourceFilesTest : public ::testing::Test {
protected:
    // Builds a lookup over the fixture's map. The lambda captures this, so it sees entries added
    // after it was made, and the view it returns points into the map's stored string.
    ResourceLookup lookup()
    {
        return [this](std::string_view name) -> std::optional<std::string_view> {
            // The map has no transparent comparator, so the view is copied into a std::string key
            // before searching.
            const auto found = resources.find(std::string(name));
            if (found == resources.end()) return std::nullopt;
            return found->second;
        };
    }

    test::TempDir dir;
    // Holds three resources only. Users_xslt is left out, so the failure paths have a missing name
    // to ask for.
    std::map<std::string, std::string> resources{
        {"Protocol_xslt", "<protocol/>"}, {"TicketPrn_xslt", "<ticket/>"}, {"EReport_xsd", "<schema/>"}};
};

TEST_F(ResourceFilesTest, WrittenWhenMissingOrOfAnotherSizeOnly)
{
    const auto target = dir / "MapFiles" / "Protocol.xslt";
    // The file name passed here carries .xml while the extension argument is xslt. The expected
    // target Protocol.xslt shows that the old extension is replaced, and MapFiles did not exist
    // beforehand.
    CreateFileFromResource(dir.path(), "Protocol_xslt", "MapFiles", "Protocol.xml", "xslt", lookup());
    EXPECT_EQ(test::readFile(target), "<protocol/>");  // folder created, extension replaced

    // "<PROTOCOL/>" and "<protocol/>" are both 11 bytes, and size is all the comparison looks at.
    test::writeFile(target, "<PROTOCOL/>");  // same size, other content: counts as up to date
    CreateFileFromResource(dir.path(), "Protocol_xslt", "MapFiles", "Protocol", "xslt", lookup());
    EXPECT_EQ(test::readFile(target), "<PROTOCOL/>");

    // This text is 15 bytes against the resource's 11, so this time the file is rewritten with the
    // resource text.
    test::writeFile(target, "<old protocol/>");
    CreateFileFromResource(dir.path(), "Protocol_xslt", "MapFiles", "Protocol", "xslt", lookup());
    EXPECT_EQ(test::readFile(target), "<protocol/>");
    // Exactly one entry in MapFiles means that no temporary or backup file survives the rewrite.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "MapFiles"), {}), 1);  // no leftovers
}

TEST_F(ResourceFilesTest, FailuresNameTheResourceAndTheCause)
{
    try {
        // Users_xslt is absent from the map, so the lookup answers nullopt. The expected text is
        // the resource name, a CRLF, then the cause.
        CreateFileFromResource(dir.path(), "Users_xslt", "MapFiles", "Users", "xslt", lookup());
        FAIL() << "a missing resource must fail";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Ресурс Users_xslt не загружен по причине: \r\nРесурс не найден в программе");
    }
    // A directory at the target path makes the write itself fail, so the cause reported is a write
    // error rather than a lookup miss.
    std::filesystem::create_directories(dir / "Schemata" / "EReport.xsd");  // a folder where the file belongs
    try {
        CreateFileFromResource(dir.path(), "EReport_xsd", "Schemata", "EReport", "xsd", lookup());
        FAIL() << "an unwritable target must fail";
    } catch (const FileCreateError& e) {
        const std::string text = e.what();
        // rfind with position 0 is a starts-with test, so only the fixed beginning of the message
        // is compared and anything after it is free.
        EXPECT_EQ(text.rfind("Ресурс EReport_xsd не загружен по причине: \r\nНе удается записать файл", 0), 0u) << text;
    }
    // The failed write must leave the blocking directory in place rather than remove it.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Schemata" / "EReport.xsd"));
}

TEST_F(ResourceFilesTest, LayoutStopsAtTheFirstFailureAndReportsIt)
{
    // Order matters here: the missing Users_xslt sits between a resource that exists and one that
    // would also succeed.
    const WorkingFile files[] = {
        {"Protocol_xslt", kTransformationDirectory, "Protocol", "xslt"},
        {"Users_xslt", kTransformationDirectory, "Users", "xslt"},
        {"EReport_xsd", kSchemaDirectory, "EReport", "xsd"},
    };
    test::ScriptedInteraction ui;
    // The call returns false because the second entry fails. The checks below show that the first
    // file was already written and the third was never written.
    EXPECT_FALSE(LayOutWorkingFiles(ui, dir.path(), files, lookup()));
    EXPECT_TRUE(std::filesystem::exists(dir / "MapFiles" / "Protocol.xslt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Schemata" / "EReport.xsd"));
    // One message is shown for the whole run, not one per file.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "АРМ \"Ovidat\"");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    // The error text is prefixed with a fixed header line and, like other message boxes, ends with
    // two spaces.
    EXPECT_EQ(ui.messages()[0].text,
              "При загрузке ресурсов произошла следующая ошибка:\r\n"
              "Ресурс Users_xslt не загружен по причине: \r\nРесурс не найден в программе  ");

    // Adding the missing resource and rerunning with a fresh lookup lays out all three files
    // without any message.
    resources["Users_xslt"] = "<users/>";
    ui.clear();
    EXPECT_TRUE(LayOutWorkingFiles(ui, dir.path(), files, lookup()));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(test::readFile(dir / "Schemata" / "EReport.xsd"), "<schema/>");
}

TEST_F(ResourceFilesTest, ProgramTableNamesBuiltInResources)
{
    // The order in which the files are written; every one of them is built in.
    const std::vector<std::string> expected = {
        "MapFiles/FormTemplate.xslt",    "MapFiles/DescriptionReport.xslt", "MapFiles/DescriptionGraphP.xslt", "MapFiles/DescriptionRow.xslt",
        "MapFiles/DescriptionGraphCell.xslt", "MapFiles/Reference.xslt",     "MapFiles/Period.xslt",
        "MapFiles/ConstantList.xslt",    "MapFiles/FormulaObject.xslt",     "MapFiles/FormulaArgument.xslt",
        "MapFiles/FormulaList.xslt",     "MapFiles/ExpressionList.xslt",    "MapFiles/FormulaDetailing.xslt",
        "MapFiles/FormulaFilter.xslt",   "MapFiles/Protocol.xslt",          "MapFiles/TicketPrn.xslt",
        "MapFiles/Users.xslt",           "Schemata/EReport.xsd"};
    std::vector<std::string> names;
    test::ScriptedInteraction ui;
    // WorkingFiles() is the program's own table. Each entry must resolve in the built-in
    // resources, and its path is collected so its order can be compared with the list above.
    for (const auto& file : WorkingFiles()) {
        EXPECT_TRUE(common::Resources::find(file.resourceName).has_value()) << file.resourceName;
        names.push_back(std::string(file.directoryName) + "/" + std::string(file.fileName) + "." +
                        std::string(file.extension));
    }
    EXPECT_EQ(names, expected);
    // Called without a lookup, the layout takes its content from the built-in resources, as the
    // comparison of each written file below requires.
    EXPECT_TRUE(LayOutWorkingFiles(ui, dir.path()));
    EXPECT_TRUE(ui.messages().empty());
    for (const auto& file : WorkingFiles()) {
        const auto target = dir / std::string(file.directoryName) /
                            (std::string(file.fileName) + "." + std::string(file.extension));
        EXPECT_EQ(test::readFile(target), *common::Resources::find(file.resourceName)) << target;
    }
}

TEST_F(ResourceFilesTest, XsltAndXsdHelpersChooseFolderAndExtension)
{
    CreateXSLTFileFromResource(dir.path(), "TicketPrn_xslt", "TicketPrn", lookup());
    // The file name EReport.old still ends up as EReport.xsd, so whatever follows the last dot is
    // replaced by xsd.
    CreateXSDFileFromResource(dir.path(), "EReport_xsd", "EReport.old", lookup());
    EXPECT_EQ(test::readFile(dir / "MapFiles" / "TicketPrn.xslt"), "<ticket/>");
    EXPECT_EQ(test::readFile(dir / "Schemata" / "EReport.xsd"), "<schema/>");
    // Without a lookup argument the helper falls back to the built-in resources, where this name
    // has no entry, so it throws FileCreateError.
    EXPECT_THROW(CreateXSDFileFromResource(dir.path(), "No_such_resource", "Probe"), FileCreateError);
}

}  // namespace
}  // namespace ovidat::platform
