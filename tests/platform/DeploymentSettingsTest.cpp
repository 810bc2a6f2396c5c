/*
 * Tests DeploymentSettings loading in three situations. It reads the file named by
 * OVIDAT_DEPLOYMENT_FILE, gives readable errors for a missing file or an empty required value, and
 * falls back to a fixed list of candidate paths when the variable is unset. SettingsEnvironment
 * supplies a scratch folder and a deployment file whose values the first test compares with its
 * constants. ScopedEnvironment sets or removes one environment variable for the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "SettingsEnvironment.h"
#include "platform/DeploymentSettings.h"
#include "platform/Folders.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

using test::ScopedEnvironment;
using test::SettingsEnvironment;

// Returns the message of an Error thrown by action, or "no error" when nothing is thrown. Other
// exception types are not caught.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(DeploymentSettingsTest, ReadsTheFileNamedByTheEnvironment)
{
    SettingsEnvironment env;
    DeploymentSettings settings = DeploymentSettings::load();
    EXPECT_EQ(settings.fileName(), env.deploymentFile().string());
    EXPECT_EQ(settings.defaultHost(), SettingsEnvironment::kHost);
    EXPECT_EQ(settings.formerAddress(), SettingsEnvironment::kFormerAddress);
    EXPECT_EQ(settings.defaultServicePassword(), SettingsEnvironment::kServicePassword);
    EXPECT_EQ(settings.installationPassword(), SettingsEnvironment::kInstallationPassword);
    EXPECT_EQ(settings.passPhrase(), SettingsEnvironment::kPassPhrase);
}

TEST(DeploymentSettingsTest, MissingFileOrValueIsAClearError)
{
    SettingsEnvironment env;
    const std::string missing = (env.root() / "nowhere.ini").string();
    // Pointing the variable at a file that does not exist makes load throw, with that path in the
    // message.
    ScopedEnvironment variable("OVIDAT_DEPLOYMENT_FILE", missing);
    EXPECT_EQ(errorOf([] { DeploymentSettings::load(); }), "Не найден файл параметров установки: " + missing);

    const std::string partial = (env.root() / "partial.ini").string();
    // The empty InstallationPassword is rejected and named as section/key. The empty FormerAddress
    // in the same file is not, as the next check shows.
    test::writeFile(partial,
                    "[ReceivingCenter]\nDefaultHost=h\nFormerAddress=\nDefaultServicePassword=p\n"
                    "[Database]\nInstallationPassword=\n[Protection]\nPassPhrase=x\n");
    EXPECT_EQ(errorOf([&] { DeploymentSettings::loadFile(partial); }),
              "В файле параметров установки " + partial + " не задано значение Database/InstallationPassword");

    test::writeFile(partial,
                    "[ReceivingCenter]\nDefaultHost=h\nFormerAddress=\nDefaultServicePassword=p\n"
                    "[Database]\nInstallationPassword=d\n[Protection]\nPassPhrase=x\n");
    EXPECT_EQ(DeploymentSettings::loadFile(partial).formerAddress(), "");  // no former address: allowed
}

TEST(DeploymentSettingsTest, WithoutTheVariableTheFileBesideTheExecutableIsUsed)
{
    ScopedEnvironment variable("OVIDAT_DEPLOYMENT_FILE", std::nullopt);
    const std::string executable = GetExecutableFolder();
    // There are three candidates in order: beside the executable, the system-wide /etc file, then
    // share/ovidat under the folder two levels above the executable folder.
    std::vector<std::string> candidates = DeploymentSettings::candidateFiles();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], executable + "ovidat-deployment.ini");
    EXPECT_EQ(candidates[1], "/etc/ovidat/ovidat-deployment.ini");  // the administrator's, before
    EXPECT_EQ(candidates[2], std::filesystem::path(executable).parent_path().parent_path().string() +
                                 "/share/ovidat/ovidat-deployment.ini");  // the installation's defaults
    // The build copies the installation's file beside every executable.
    DeploymentSettings settings = DeploymentSettings::load();
    // In this build tree load settles on the first candidate, and that file carries a pass phrase.
    EXPECT_EQ(settings.fileName(), candidates[0]);
    EXPECT_FALSE(settings.passPhrase().empty());
}

}  // namespace
}  // namespace ovidat::platform
