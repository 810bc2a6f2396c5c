// Every writer of the user's files, under the two faults a file writer must survive:
// a write cut short (a full disk) leaves the file that was there before, and names
// planted beside the target (links at the usual temporary names) are never followed.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "ScriptedInteraction.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "app/ExceptionHandling.h"
#include "platform/IniFile.h"
#include "platform/ResourceFiles.h"
#include "cli/OutputFile.h"
#include "common/XmlDocument.h"
#include "controls/ProtocolFile.h"
#include "db/FirebirdConnection.h"
#include "db/ScriptDB.h"
#include "db/Transaction.h"
#include "workflow/CsvReportImport.h"
#include "reports/ReportExport.h"
#include "workflow/editor/ResponsiblePersonFile.h"

namespace ovidat {
namespace {

namespace fs = std::filesystem;

using test::FileSizeLimit;

// Export folders that remember nothing and ignore updates, enough for the template exporter.
struct ExportFolders : reports::IExportFolders {
    std::string folder(reports::ExportKind) override { return {}; }
    void setFolder(reports::ExportKind, const std::string&) override {}
};

// One writer: the file it writes inside `dir`, and the write itself (false or an
// exception when it failed).
struct Writer {
    // Label printed with each failed expectation.
    const char* name;
    // Must return the same path that write writes, because the tests seed and then inspect that
    // path.
    std::function<fs::path(const fs::path& dir)> target;
    std::function<bool(const fs::path& dir, const std::string& content)> write;
};

// The scripted interaction answers the save dialog with the given name, so dialog-driven writers
// save to file.
bool saveThroughDialog(const fs::path& file, const std::function<bool(platform::IUserInteraction&)>& save)
{
    test::ScriptedInteraction ui;
    ui.setNextFileName(file.string());
    return save(ui);
}

// Relative to the folder that the responsible-persons writer sets as XDG_CONFIG_HOME.
const fs::path kResponsibleFile = "TAVRO/Ovidat/UL123456789012.ini";

std::vector<Writer> writers()
{
    return {
        {"XmlDocument::saveToFile", [](const fs::path& d) { return d / "report.xml"; },
         [](const fs::path& d, const std::string& c) {
             // Wrapping the content in one element makes large content a large text node in the
             // saved file.
             common::XmlDocument::parse("<A>" + c + "</A>").saveToFile(d / "report.xml");
             return true;
         }},
        {"resource file", [](const fs::path& d) { return d / "MapFiles" / "Protocol.xslt"; },
         [](const fs::path& d, const std::string& c) {
             // The lookup returns the test content for any resource name, so that content is what
             // gets written.
             platform::CreateXSLTFileFromResource(d, "Protocol_xslt", "Protocol",
                                             [&](std::string_view) { return std::optional<std::string_view>(c); });
             return true;
         }},
        {"protocol file", [](const fs::path& d) { return d / "protocol.html"; },
         [](const fs::path& d, const std::string& c) {
             return saveThroughDialog(d / "protocol.html",
                                      [&](platform::IUserInteraction& ui) { return controls::SaveProtocolHtml(ui, c); });
         }},
        {"load protocol", [](const fs::path& d) { return d / "load.txt"; },
         [](const fs::path& d, const std::string& c) {
             return saveThroughDialog(d / "load.txt",
                                      [&](platform::IUserInteraction& ui) { return workflow::SaveLoadProtocol(ui, c); });
         }},
        {"template export", [](const fs::path& d) { return d / "template.xml"; },
         [](const fs::path& d, const std::string& c) {
             return saveThroughDialog(d / "template.xml", [&](platform::IUserInteraction& ui) {
                 app::ExceptionHandler errors(ui);
                 ExportFolders folders;
                 // Every callback is stubbed to succeed or return empty, so only the file write
                 // can fail.
                 reports::ReportExport exporter(
                     ui, errors, folders, [](int, const std::string&, std::int64_t) { return true; },
                     [](const std::string&) { return std::string(); });
                 return exporter.ExportFormTemplateToXML(c, {});
             });
         }},
        {"command-line output", [](const fs::path& d) { return d / "out.xml"; },
         [](const fs::path& d, const std::string& c) {
             cli::WriteOutputFile((d / "out.xml").string(), c);
             return true;
         }},
        {"update log", [](const fs::path& d) { return d / "OV_DBUpdate.log"; },
         [](const fs::path& d, const std::string& c) {
             db::FirebirdConnection connection;
             db::Transaction transaction(connection, db::kReadTransactionParams);
             db::TScriptDB script(connection, transaction, d.string(), [] {});
             script.LoadScriptText("#UpdateScriptFile\n" + c + "\n");  // no number: OV_DBUpdate.log
             // Only the log file inside the given folder is written here.
             script.SaveToLogFile();
             return true;
         }},
        {"settings file", [](const fs::path& d) { return d / "Ovidat.ini"; },
         [](const fs::path& d, const std::string& c) {
             platform::TIniFile((d / "Ovidat.ini").string()).WriteString("Common", "Key", c);
             return true;
         }},
        {"responsible persons", [](const fs::path& d) { return d / kResponsibleFile; },
         [](const fs::path& d, const std::string& c) {
             ::setenv("XDG_CONFIG_HOME", d.c_str(), 1);
             // The same person is stored twice, so the content appears twice in the file.
             reports::ResponsiblePerson person;
             person.NAME = c;
             return workflow::ResponsiblePersonFile::Store("123456789012", {person, person});
         }},
    };
}

// Turns an exception into false, so a writer failing either way counts as not written.
bool runs(const Writer& writer, const fs::path& dir, const std::string& content)
{
    try {
        return writer.write(dir, content);
    } catch (const std::exception&) {
        return false;
    }
}

// Sorted names make the before and after listings comparable regardless of directory order.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

class FileWritersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The responsible-persons writer overwrites XDG_CONFIG_HOME, so SetUp saves it and
        // TearDown restores or unsets it.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config != nullptr) savedConfig_ = config;
    }
    void TearDown() override
    {
        if (savedConfig_) {
            ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

private:
    std::optional<std::string> savedConfig_;
};

TEST_F(FileWritersTest, AWriteCutShortLeavesTheOldFile)
{
    // 64 KiB of content cannot fit under the 4096-byte limit, so every writer is cut short.
    const std::string big(64 * 1024, 'x');
    for (const Writer& writer : writers()) {
        test::TempDir dir;
        const fs::path target = writer.target(dir.path());
        // The target holds old content, and the folder listing is taken after that, so any
        // temporary file left behind shows as a difference.
        test::writeFile(target, "old");
        const auto before = filesIn(target.parent_path());
        bool written = true;
        {
            // The limit lasts only for this block, so the test's own reads and writes afterwards
            // are not limited.
            FileSizeLimit limit(4096);
            written = runs(writer, dir.path(), big);
        }
        EXPECT_FALSE(written) << writer.name;
        EXPECT_EQ(test::readFile(target), "old") << writer.name;
        EXPECT_EQ(filesIn(target.parent_path()), before) << writer.name << ": a temporary file was left";
    }
}

TEST_F(FileWritersTest, NamesPlantedBesideTheTargetAreNeverFollowed)
{
    for (const Writer& writer : writers()) {
        test::TempDir dir;
        const fs::path target = writer.target(dir.path());
        // The victim sits outside the target; every planted name is a symbolic link to it, so
        // writing through any of them would change the victim.
        test::writeFile(dir / "victim.txt", "victim");
        // Targets can sit in subfolders, which must exist before the links can be created there.
        fs::create_directories(target.parent_path());
        for (const std::string& suffix :
             {std::string(".tmp"), std::string(".part"), ".tmp" + std::to_string(::getpid())})
            fs::create_symlink(dir / "victim.txt", target.string() + suffix);
        EXPECT_TRUE(runs(writer, dir.path(), "new content")) << writer.name;
        EXPECT_EQ(test::readFile(dir / "victim.txt"), "victim") << writer.name;
        // The target must end up as a regular file holding the new content, not as a link.
        EXPECT_FALSE(fs::is_symlink(target)) << writer.name;
        EXPECT_NE(test::readFile(target).find("new content"), std::string::npos) << writer.name;
    }
}

}  // namespace
}  // namespace ovidat
