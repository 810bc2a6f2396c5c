/*
 * Builds a data folder a centre can serve. It creates the subfolders, writes the fixed settings
 * text and then adds the software version to it, and copies each template document under its
 * template id, listing that template's periods as active in periods.ini. It then writes the
 * notification and update description files and adds one user. Writing to a folder that already
 * exists replaces these files and keeps other content.
 */
#include "SampleDataFolder.h"

#include <set>

#include "CentreCatalog.h"
#include "DocumentQueue.h"
#include "UserDirectory.h"
#include "Version.h"
#include "platform/IniFile.h"

namespace ovidat::centre {
namespace fs = std::filesystem;

namespace {

// Default settings. [Application] gains a Version key after this text is written, and the
// Description and File keys name the files written near the end of createSampleDataFolder.
constexpr const char* kCentreIni =
    "; Settings of the reference receiving centre (docs/centre.md).\n"
    "[Centre]\n"
    "Maintenance=0\n"
    "LatencyMs=0\n"
    "MaxRequestMB=64\n"
    "SessionIdleMinutes=30\n"
    "[Testing]\n"
    "; none, stall, drop, http404 or http500; FailOperations limits it to some operations\n"
    "Failure=none\n"
    "FailOperations=\n"
    "[Tickets]\n"
    "DelayMs=1000\n"
    "RejectUnits=\n"
    "RejectTemplates=\n"
    "OrganizationName=Главное статистическое управление\n"
    "ContactPhone=+375 17 000-00-00\n"
    "[Templates]\n"
    "Withdrawn=\n"
    "[Application]\n"
    "Description=application/update.xml\n"
    "[Notification]\n"
    "File=notification.txt\n"
    "Date=2024-01-15T09:00:00\n";

}  // namespace

void createSampleDataFolder(const fs::path& dataFolder, const fs::path& templateFolder, const std::string& login,
                            const std::string& password, HashStrength strength)
{
    // create_directories also makes missing parents, so "application" exists for update.xml, and
    // an existing folder is not an error.
    for (const char* sub : {"templates", "certificates", "application/files", "queue"})
        fs::create_directories(dataFolder / sub);
    writeFileDurably(dataFolder / "centre.ini", kCentreIni);
    // Must follow the whole-file write above, which would otherwise drop this key.
    platform::TIniFile((dataFolder / "centre.ini").string()).WriteString("Application", "Version", ovidat::kVersionSoftware);
    platform::TIniFile periods((dataFolder / "periods.ini").string());
    // The set sorts the paths, so templates are processed in a fixed order; when two documents
    // share a template id, the later path wins both the copy and the periods entry.
    std::set<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(templateFolder))
        if (entry.is_regular_file() && entry.path().extension() == ".xml") sources.insert(entry.path());
    for (const fs::path& source : sources) {
        PublishedTemplate published;
        try {
            published = describeTemplate(source);
        } catch (const std::exception&) {
            // Only describeTemplate's failures are skipped; copy and write errors still propagate.
            continue;  // not a template document
        }
        const std::string id = std::to_string(published.description.templateid());
        fs::copy_file(source, dataFolder / "templates" / (id + ".xml"), fs::copy_options::overwrite_existing);
        std::string active;
        for (const auto& [periodId, name] : published.periodNames)
            active += (active.empty() ? "" : ", ") + std::to_string(periodId);
        periods.WriteString("ActivePeriods", id, active);
    }
    writeFileDurably(dataFolder / "notification.txt", "Принимающий центр работает в обычном режиме.");
    writeFileDurably(dataFolder / "application" / "update.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><ARM_UPDATE_INFO/><SERVER_INFO/></ROOT>\n");
    UserDirectory::addUser(dataFolder / "users.ini", login, password, strength);
}

}  // namespace ovidat::centre
