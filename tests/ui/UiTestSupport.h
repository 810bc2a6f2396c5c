#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "RefusingConnectionDialog.h"
#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "app/DataBaseDataModule.h"

namespace ovidat::test {

// A private home and application folder, the program's data module over an embedded
// database created there on first opening, and scripted message boxes.
class UiWorkstation {
public:
    UiWorkstation();
    ~UiWorkstation();

    ScriptedInteraction ui;
    SettingsEnvironment environment;
    RefusingConnectionDialog connectionDialog;
    std::unique_ptr<app::TDataBaseDataModule> dataModule;

    bool open();
    // Stores a template document (tests/data/templates/<name>) in FORM_TEMPLATE with the
    // columns its DESCRIPTION gives, under the given identifier.
    void insertTemplate(const std::string& name, std::int64_t idFT, const std::string& indexTemplate = {});
    // Runs one statement in the write transaction and commits it.
    void execute(const std::string& sql);
    // The first column of the first row a query returns, `missing` when it returns none.
    std::int64_t queryInt64(const std::string& sql, std::int64_t missing);
};

// Saves a picture of the widget under the build folder's test artefacts; returns the file.
std::filesystem::path saveScreenshot(QWidget& widget, const std::string& fileName);

}  // namespace ovidat::test
