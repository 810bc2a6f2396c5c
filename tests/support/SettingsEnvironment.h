/*
 * Isolates a test's settings environment. ScopedEnvironment sets or removes one environment
 * variable and restores the earlier state when destroyed. SettingsEnvironment uses six of them to
 * point HOME, the application folder and the deployment file into its own temporary folder, and to
 * clear XDG_CONFIG_HOME, XDG_DATA_HOME and PROGRAMFILES. Its constructor creates the home and
 * application folders and writes a deployment INI built from its constants. dir_ is declared
 * first, so it exists before any variable is set and is removed only after every variable is
 * restored.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"

namespace ovidat::test {

// Sets an environment variable (or removes it) for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
    {
        // Saves the earlier value before changing anything. A variable that was unset leaves old_
        // empty, so the destructor removes it again.
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~ScopedEnvironment()
    {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // A copy would restore the same variable twice, in an order nobody controls.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A private home with its XDG folders, an application folder and a deployment file,
// all inside one temporary folder.
class SettingsEnvironment {
public:
    static constexpr const char* kHost = "centre.example.test";
    static constexpr const char* kFormerAddress = "192.0.2.17";
    static constexpr const char* kServicePassword = "s3rv1";
    static constexpr const char* kInstallationPassword = "dbpw";
    static constexpr const char* kPassPhrase = "Test PassPhrase text";

    // The path arguments already work here because dir_, declared first, is constructed before
    // these members.
    SettingsEnvironment()
        : home_("HOME", (dir_.path() / "home").string()),
          configHome_("XDG_CONFIG_HOME", std::nullopt),
          dataHome_("XDG_DATA_HOME", std::nullopt),
          programFiles_("PROGRAMFILES", std::nullopt),
          applicationFolder_("OVIDAT_APPLICATION_FOLDER", applicationFolder().string()),
          deploymentFile_("OVIDAT_DEPLOYMENT_FILE", deploymentFile().string())
    {
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(applicationFolder());
        // Three sections: ReceivingCenter (host, former address, service password), Database
        // (installation password) and Protection (pass phrase), each taken from the constants
        // above.
        writeFile(deploymentFile(), std::string("[ReceivingCenter]\nDefaultHost=") + kHost + "\nFormerAddress=" +
                                        kFormerAddress + "\nDefaultServicePassword=" + kServicePassword +
                                        "\n[Database]\nInstallationPassword=" + kInstallationPassword +
                                        "\n[Protection]\nPassPhrase=" + kPassPhrase + "\n");
    }

    std::filesystem::path root() const { return dir_.path(); }
    std::filesystem::path home() const { return dir_.path() / "home"; }
    // Only a path: the constructor creates home and the application folder but not this folder or
    // settingsFile.
    std::filesystem::path configFolder() const { return home() / ".config" / "TAVRO" / "Ovidat"; }
    std::filesystem::path settingsFile() const { return configFolder() / "Ovidat.ini"; }
    std::filesystem::path applicationFolder() const { return dir_.path() / "app"; }
    std::filesystem::path deploymentFile() const { return dir_.path() / "deployment.ini"; }

private:
    TempDir dir_;
    ScopedEnvironment home_;
    ScopedEnvironment configHome_;
    ScopedEnvironment dataHome_;
    ScopedEnvironment programFiles_;
    ScopedEnvironment applicationFolder_;
    ScopedEnvironment deploymentFile_;
};

}  // namespace ovidat::test
