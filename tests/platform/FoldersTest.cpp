/*
 * Tests the folder helpers that place configuration, documents and application data from the XDG
 * variables and a scratch home set up by SettingsEnvironment. The helpers create the folders they
 * return. When creation fails they still return the path, and if given an interaction object they
 * report one error through it. Application data goes beside the executable unless that folder is
 * missing or part of an installed layout, in which case it goes to a per-user data folder.
 * GetConfigFileName keeps any requested name directly inside the configuration folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "platform/Folders.h"
#include "platform/InstalledLayout.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;
using test::SettingsEnvironment;

TEST(FoldersTest, ConfigFolderFollowsXdgConfigHomeAndIsCreatedWithItsParents)
{
    SettingsEnvironment env;
    EXPECT_EQ(GetConfigFolder(), env.configFolder().string());
    EXPECT_TRUE(fs::is_directory(env.configFolder()));

    // An absolute XDG_CONFIG_HOME replaces the default base, and the missing folders under it are
    // created.
    ScopedEnvironment xdg("XDG_CONFIG_HOME", (env.root() / "cfg").string());
    EXPECT_EQ(GetConfigFolder(), (env.root() / "cfg" / "TAVRO" / "Ovidat").string());
    EXPECT_TRUE(fs::is_directory(env.root() / "cfg" / "TAVRO" / "Ovidat"));

    ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/cfg");  // not absolute: ignored
    EXPECT_EQ(GetConfigFolder(), env.configFolder().string());
}

TEST(FoldersTest, ConfigFolderThatCannotBeCreatedIsReportedAndStillReturned)
{
    SettingsEnvironment env;
    // A plain file where a parent folder should be makes creation fail.
    test::writeFile(env.home() / ".config" / "TAVRO", "a file where the folder should be");
    test::ScriptedInteraction ui;
    EXPECT_EQ(GetConfigFolder(&ui), env.configFolder().string());
    ASSERT_EQ(ui.messages().size(), 1u);
    // The message joins a fixed prefix, CRLF and the inner error, and ends with two spaces.
    EXPECT_EQ(ui.messages()[0].text,
              "Ошибка при получении пути к папке размещения файлов конфигурации.\r\nОригинальное сообщение об "
              "ошибке: Не удается создать папку: " +
                  env.configFolder().string() + "  ");
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    EXPECT_NO_THROW(GetConfigFolder());  // without a ui the failure is silent
}

TEST(FoldersTest, DocumentsFolderComesFromUserDirsOrDefaultsToHomeDocuments)
{
    SettingsEnvironment env;
    // Without user-dirs.dirs the default is Documents under home, created and returned with a
    // trailing slash.
    EXPECT_EQ(GetDocumentsFolder(), (env.home() / "Documents").string() + "/");
    EXPECT_TRUE(fs::is_directory(env.home() / "Documents"));

    // $HOME in XDG_DOCUMENTS_DIR is replaced by the home folder, and the other entries in the file
    // are ignored.
    test::writeFile(env.home() / ".config" / "user-dirs.dirs",
                    "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
    EXPECT_EQ(GetDocumentsFolder(), (env.home() / "Документы").string() + "/");
    EXPECT_TRUE(fs::is_directory(env.home() / "Документы"));

    // An absolute path is taken as written, with a slash appended.
    test::writeFile(env.home() / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + env.root().string() + "/d\"\n");
    EXPECT_EQ(GetDocumentsFolder(), env.root().string() + "/d/");
}

TEST(FoldersTest, DocumentsFolderThatCannotBeCreatedIsReported)
{
    SettingsEnvironment env;
    test::writeFile(env.home() / "Documents", "a file");
    test::ScriptedInteraction ui;
    EXPECT_EQ(GetDocumentsFolder(&ui), (env.home() / "Documents").string() + "/");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "Ошибка при получении пути к папке Мои документы.\r\nОригинальное сообщение об ошибке: Не удается "
              "создать папку: " +
                  (env.home() / "Documents").string() + "  ");
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
}

TEST(FoldersTest, ConfigFileNameReplacesTheExtensionAndStaysInTheConfigFolder)
{
    SettingsEnvironment env;
    const std::string folder = env.configFolder().string() + "/";
    struct Case {
        const char* name;
        const char* extension;
        std::string expected;
    };
    // The text after the last dot is replaced by the extension, so tbl.layout.old becomes
    // tbl.layout.ini. A backslash becomes an underscore.
    const Case cases[] = {
        {"Ovidat", "ini", folder + "Ovidat.ini"},
        {"Ovidat.exe", "ini", folder + "Ovidat.ini"},
        {"tbl.layout.old", "ini", folder + "tbl.layout.ini"},
        {"UL123456789012", "cds", folder + "UL123456789012.cds"},
        {"a\\b", "ini", folder + "a_b.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetConfigFileName(c.name, c.extension), c.expected) << c.name;
    // Directory parts and parent steps do not escape: each of these names lands directly in the
    // configuration folder with the ini extension.
    for (const char* name : {"../../etc/passwd", "/etc/passwd", "..", "sub/dir/x.ini"}) {
        fs::path file = GetConfigFileName(name, "ini");
        EXPECT_EQ(file.parent_path(), env.configFolder()) << name;
        EXPECT_EQ(file.extension(), ".ini") << name;
    }
}

TEST(FoldersTest, ApplicationFolderIsTheExecutableFolderWhenWritableElseAPerUserFolder)
{
    SettingsEnvironment env;
    const std::string application = env.applicationFolder().string() + "/";
    EXPECT_EQ(GetApplicationFolder(), application);
    // The MapFiles and Schemata paths carry no trailing slash, unlike the application folder.
    EXPECT_EQ(GetTransformationFolder(), application + "MapFiles");
    EXPECT_EQ(GetSchemaFolder(), application + "Schemata");

    // An override naming a missing folder falls back to the per-user folder under XDG_DATA_HOME,
    // which is created with its MapFiles and Schemata subfolders.
    ScopedEnvironment missing("OVIDAT_APPLICATION_FOLDER", (env.root() / "not-installed").string());
    ScopedEnvironment data("XDG_DATA_HOME", (env.root() / "data").string());
    const fs::path perUser = env.root() / "data" / "TAVRO" / "Ovidat";
    EXPECT_EQ(GetApplicationFolder(), perUser.string() + "/");
    EXPECT_TRUE(fs::is_directory(perUser / "MapFiles"));
    EXPECT_TRUE(fs::is_directory(perUser / "Schemata"));

    // Without XDG_DATA_HOME the per-user base is .local/share under home.
    ScopedEnvironment noData("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(GetApplicationFolder(), (env.home() / ".local" / "share" / "TAVRO" / "Ovidat").string() + "/");
}

// An installed program (bin/ beside share/ovidat/) never writes beside its executables,
// even where it could (an installation in the user's own folder, a program run by root).
TEST(FoldersTest, TheInstalledLayoutUsesThePerUserFolderEvenWhereItsBinFolderIsWritable)
{
    SettingsEnvironment env;
    const fs::path prefix = env.root() / "opt" / "ovidat";
    fs::create_directories(prefix / "bin");
    ScopedEnvironment installed("OVIDAT_APPLICATION_FOLDER", (prefix / "bin").string());
    ScopedEnvironment data("XDG_DATA_HOME", (env.root() / "data").string());
    EXPECT_EQ(GetApplicationFolder(), (prefix / "bin").string() + "/");  // not installed: no share/ovidat
    // Without share/ovidat beside bin the folder is not an installed layout, and the prefix is
    // empty.
    EXPECT_EQ(InstalledLayoutPrefix((prefix / "bin").string() + "/"), "");

    fs::create_directories(prefix / "share" / "ovidat");
    EXPECT_EQ(InstalledLayoutPrefix((prefix / "bin").string() + "/"), prefix.string());
    EXPECT_EQ(InstalledLayoutPrefix((prefix / "share").string()), "");
    const fs::path perUser = env.root() / "data" / "TAVRO" / "Ovidat";
    EXPECT_EQ(GetApplicationFolder(), perUser.string() + "/");
    EXPECT_EQ(GetTransformationFolder(), (perUser / "MapFiles").string());
    EXPECT_TRUE(fs::is_directory(perUser / "Schemata"));
    // bin stays empty, showing that the installed layout created nothing beside the executables.
    EXPECT_TRUE(fs::is_empty(prefix / "bin"));
}

TEST(FoldersTest, BuildTreeExecutableFolderIsTheApplicationFolder)
{
    ScopedEnvironment noOverride("OVIDAT_APPLICATION_FOLDER", std::nullopt);
    const std::string executable = GetExecutableFolder();
    // The test must run from a build tree, where CMakeCache.txt sits two levels above the
    // executable folder.
    ASSERT_TRUE(fs::exists(fs::path(executable).parent_path().parent_path() / "CMakeCache.txt"));
    // Without an override the application folder is the executable folder, ending in a slash.
    EXPECT_EQ(GetApplicationFolder(), executable);
    EXPECT_EQ(executable.back(), '/');
}

}  // namespace
}  // namespace ovidat::platform
