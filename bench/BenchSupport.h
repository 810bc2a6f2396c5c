/*
 * Quiet implementations of the settings, user-interaction and configuration-dialog interfaces, so
 * that a benchmark can open a real database with no windows and no settings file. BenchSettings
 * keeps the database name in memory. SilentInteraction and NoDialog show nothing and decline
 * whatever they are asked.
 */
#pragma once

// Quiet stand-ins for the windows and the settings file, for benchmarks that
// open real databases.
#include <optional>
#include <string>

#include "platform/UserInteraction.h"
#include "db/DatabaseService.h"

namespace ovidat::bench {

struct BenchSettings : db::IDatabaseSettings {
    std::string name;
    std::string databaseName() override { return name; }
    void setDatabaseName(const std::string& value) override { name = value; }
    // The password is a constant and setDatabasePassword discards its argument, so the getter
    // always returns the same value.
    std::string databasePassword() override { return "x"; }
    void setDatabasePassword(const std::string&) override {}
    void setInitializedCryptoApiBeforeRun(bool) override {}
    std::string updateFolder() override { return {}; }
};

struct SilentInteraction : platform::IUserInteraction {
    void showMessage(const std::string&, const std::string&, platform::MessageIcon) override {}
    platform::Answer ask(const std::string&, const std::string&, platform::Buttons, platform::MessageIcon) override
    {
        // Every question is answered No, so code that asks for confirmation takes its negative
        // branch.
        return platform::Answer::No;
    }
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest&) override { return std::nullopt; }
};

struct NoDialog : db::IDatabaseConfigDialog {
    // Returning false reports the dialog as cancelled.
    bool Execute(const std::string&, const std::string&) override { return false; }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }
};

}  // namespace ovidat::bench
