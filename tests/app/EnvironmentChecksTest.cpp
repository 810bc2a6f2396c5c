/*
 * Tests the startup environment checks: the OS version threshold, the messages a failed check
 * raises through a scripted interaction, the search for the embedded engine library across plugin
 * folders, and how the FIREBIRD variable adds a folder. Each check is called with a flag that
 * decides whether a failure is shown to the user or only returned as false, so the tests check
 * both the result and what the scripted interaction recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ScriptedInteraction.h"
#include "TempDir.h"
#include "app/EnvironmentChecks.h"

namespace ovidat::app {
namespace {

TEST(EnvironmentChecksTest, OSVersionRule)
{
    struct Case {
        OSVersion version;
        bool sufficient;
    };
    // The threshold is not a simple minimum. Per these rows, 5.0 needs service pack 4, 5.1 passes
    // with any pack, 5.2 needs pack 2, 5.3 fails even at pack 9, and every major version from 6 up
    // passes.
    const Case cases[] = {
        {{4, 9, 9}, false}, {{5, 0, 3}, false}, {{5, 0, 4}, true}, {{5, 1, 0}, true},  {{5, 2, 1}, false},
        {{5, 2, 2}, true},  {{5, 3, 9}, false}, {{6, 0, 0}, true}, {{10, 0, 0}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOSVersionSufficient(c.version), c.sufficient)
            << c.version.major << "." << c.version.minor << " SP" << c.version.servicePackMajor;
    }
}

TEST(EnvironmentChecksTest, OSVersionWarnsOnlyWhenAskedAndBelowMinimum)
{
    test::ScriptedInteraction ui;
    // With the show flag false, an insufficient version is only reported through the result, and
    // nothing reaches the interaction.
    EXPECT_FALSE(CheckOSVersion({5, 0, 3}, ui, false));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(CheckOSVersion({5, 1, 0}, ui, true));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(CheckOSVersion({5, 2, 1}, ui, true));
    ASSERT_EQ(ui.messages().size(), 1u);
    // The shown text is the warning constant with two trailing spaces appended, the same padding
    // the other messages in these tests carry.
    EXPECT_EQ(ui.messages()[0].text, std::string(kOSVersionWarning) + "  ");
    EXPECT_EQ(ui.messages()[0].caption, "Предупреждение");
    EXPECT_EQ(ui.messages()[0].icon, platform::MessageIcon::Warning);
    // The overload without a version reads the running system and is expected to pass on any
    // machine that runs the tests.
    EXPECT_TRUE(CheckOSVersion(ui, true));  // the running system
}

TEST(EnvironmentChecksTest, ClientLibraryLoadsOrReportsWithTheApplicationTitle)
{
    test::ScriptedInteraction ui;
    // The default library name must load on the test machine. A missing name fails silently when
    // not asked to show, and with an error message under the application title when asked.
    EXPECT_TRUE(CheckGDSLibrary(ui, true));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(CheckGDSLibrary(ui, false, "libovidat-no-such-client.so"));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(CheckGDSLibrary(ui, true, "libovidat-no-such-client.so"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "АРМ \"Ovidat\"");
    EXPECT_EQ(ui.messages()[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(ui.messages()[0].text,
              "Необходимая для этого приложения клиентская библиотека Firebird SQL Server (libfbclient) не найдена.\r\n"
              "Переустановите приложение или обратитесь к системному администратору.  ");
    EXPECT_TRUE(CheckMSXML6(ui, true));
}

TEST(EnvironmentChecksTest, EmbeddedServerIsFoundInAnyPluginFolder)
{
    test::TempDir dir;
    const auto first = dir / "first";
    const auto second = dir / "second";
    std::filesystem::create_directories(first);
    test::writeFile(second / "libEngine12.so", "engine");
    test::writeFile(first / "libEngine13.so", "other");
    // An empty folder list never finds the engine, and a missing folder or a differently numbered
    // library does not count.
    EXPECT_FALSE(IsEmbeddedServer({}));
    EXPECT_FALSE(IsEmbeddedServer({first, dir / "missing"}));
    // The search goes past missing and non-matching folders, so the order of the list does not
    // matter for the result.
    EXPECT_TRUE(IsEmbeddedServer({dir / "missing", first, second}));
    std::filesystem::create_directories(dir / "third" / "libEngine12.so");  // a folder of that name is no engine
    EXPECT_FALSE(IsEmbeddedServer({dir / "third"}));
}

TEST(EnvironmentChecksTest, PluginFoldersStartWithFirebirdRoot)
{
    // The variable is saved so it can be put back after both calls, whatever it held before the
    // test.
    const char* saved = std::getenv("FIREBIRD");
    const std::string original = saved != nullptr ? saved : "";
    ::unsetenv("FIREBIRD");
    const auto standard = EnginePluginFolders();
    ::setenv("FIREBIRD", "/opt/fbroot", 1);
    const auto folders = EnginePluginFolders();
    // The restore comes before the assertions because a failing ASSERT returns from the test and
    // would otherwise leave the variable changed for later tests.
    if (saved != nullptr)
        ::setenv("FIREBIRD", original.c_str(), 1);
    else
        ::unsetenv("FIREBIRD");
    // Setting the variable adds exactly one folder, <root>/plugins, in front of the standard list.
    ASSERT_EQ(folders.size(), standard.size() + 1);
    EXPECT_EQ(folders.front(), std::filesystem::path("/opt/fbroot/plugins"));
    EXPECT_NE(std::ranges::find(standard, "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins"), standard.end());
}

}  // namespace
}  // namespace ovidat::app
